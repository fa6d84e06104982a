#include "platform/posix/closing_thread.h"

#include <unistd.h>

namespace platform::posix {

void ClosingThreads::Close(int fd) noexcept {
  bool queued = false, startOne = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    try {
      open_.push_back(fd);
      queued = true;
    } catch (...) {
    }
    startOne = queued && idle_ == 0 && threads_.size() < kMaxThreads;
  }
  if (!queued) {
    // No room to queue it: closed here, as it would have been.
    ::close(fd);
    return;
  }
  if (startOne) {
    try {
      threads_.emplace_back(&ClosingThreads::Run, this);
    } catch (...) {
      // The threads there close it; with none, Finish does.
    }
  }
  queued_.notify_one();
}

void ClosingThreads::Finish() noexcept {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finishing_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  // Whatever no thread was there to close.
  for (int fd : open_) ::close(fd);
  open_.clear();
  finishing_ = false;
}

void ClosingThreads::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    queued_.wait(lock, [this] { return finishing_ || !open_.empty(); });
    --idle_;
    if (open_.empty()) return;
    const int fd = open_.front();
    open_.pop_front();
    lock.unlock();
    ::close(fd);
    lock.lock();
  }
}

}  // namespace platform::posix
