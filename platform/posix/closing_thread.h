// Files closed on threads of their own. A file renamed over is freed (its
// blocks given back and, on a device mounted to discard them, discarded,
// waiting for the device) when its last descriptor closes: held open across
// the rename and closed here, that work leaves the thread making the
// renames, and the waits of several files overlap.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::posix {

class ClosingThreads {
 public:
  ClosingThreads() = default;
  ~ClosingThreads() { Finish(); }
  ClosingThreads(const ClosingThreads&) = delete;
  ClosingThreads& operator=(const ClosingThreads&) = delete;

  // Closes `fd` on a thread, started when needed; at once when no thread
  // can be had.
  void Close(int fd) noexcept;
  // Closes what is left to close and ends the threads.
  void Finish() noexcept;

 private:
  void Run();

  // Waiting for the device, not computing: a device that discards freed
  // blocks takes many discards at once, and a swap's 510 frees end sooner
  // the more are in flight. A thread starts only when every other one is
  // busy, so where a close is quick one or two do the work.
  static constexpr std::size_t kMaxThreads = 64;

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<int> open_;
  std::size_t idle_ = 0;  // threads waiting for a file
  bool finishing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace platform::posix
