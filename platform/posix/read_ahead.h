// Files read on a thread of their own, ahead of the reader, in the order it
// will ask for them: while the reader works on one file, the next ones are
// being read. A run that reads thousands of small profiles spends most of
// its time in the system's open, read and close; the second core takes them.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform::posix {

class ReadAhead {
 public:
  // Reads one regular file whole: `name` in the open folder `folder`, not
  // through a link; false when it cannot (the reader then reads it itself,
  // and fails as it would have).
  using ReadFile = std::function<bool(int folder, const char* name,
                                      std::string& bytes, struct stat& st)>;

  explicit ReadAhead(ReadFile read) : read_(std::move(read)) {}
  ~ReadAhead() { Stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Begins reading `paths` ("/" separators), in order, in place of what was
  // being read ahead.
  void Start(std::vector<std::string> paths);
  // Forgets everything read ahead: for when the files may have changed.
  void Stop();
  // The file `path` when it is read ahead and not yet taken, waiting for
  // it while the thread reads it: true with its bytes and what fstat said
  // of it. The files listed before it and not taken are forgotten. False
  // when `path` is not one to come, could not be read ahead, or the thread
  // has not come to it yet: the caller then reads it itself, and the
  // thread goes on with the files after it.
  bool Take(const std::string& path, std::string& bytes, struct stat& st);

 private:
  struct File {
    std::size_t index = 0;  // in paths_
    bool read = false;
    std::string bytes;
    struct stat st {};
  };
  void Run() noexcept;
  void ReadAll();
  bool Full() const;  // the thread holds as many files as it may
  // Waits for the file `wanted` as Take does and hands it over, with every
  // file read after it, to the reader's own queue: one lock and at most one
  // wake-up of the thread for many files, not one for each.
  bool HandOver(std::size_t wanted);
  // Makes `fresh_` hold as many empty buffers as the thread may fill.
  void PrepareBuffers();

  // At most so many files, and about so many bytes, read and not yet handed
  // over; as many again may wait in the reader's own queue.
  static constexpr std::size_t kMaxFiles = 64;
  static constexpr std::size_t kMaxBytes = std::size_t{2} << 20;
  // A reader waiting for its file is woken once so many files from it on
  // are read (or the thread can hold no more): waking it costs the thread
  // as much as a small read, and the reader, once woken, goes through them
  // faster than they are read.
  static constexpr std::size_t kWakeAfter = 8;
  // A buffer's room: the largest file handed over so far, up to a limit.
  static constexpr std::size_t kFirstBufferBytes = std::size_t{8} << 10;
  static constexpr std::size_t kMaxBufferBytes = std::size_t{16} << 10;
  static constexpr std::size_t kNobodyWaits = static_cast<std::size_t>(-1);

  const ReadFile read_;
  // Set by Start and Stop while no thread runs.
  std::vector<std::string> paths_;
  std::unordered_map<std::string, std::size_t> index_;
  // The reader's own, used on its thread alone.
  std::deque<File> mine_;     // handed over and not taken, in order
  std::size_t position_ = 0;  // the first path not yet taken or passed
  // Empty buffers made here, for the thread to read into. The bytes of a
  // file end where the reader drops them: made on the thread, each would go
  // back to the thread's allocator, taking its lock against the thread's
  // own allocations; made here, they go back where they came from.
  std::vector<std::string> fresh_;
  std::size_t bufferBytes_ = kFirstBufferBytes;

  std::mutex mutex_;
  std::condition_variable arrived_;  // the reader waits for a file
  std::condition_variable room_;     // the thread waits for room
  std::deque<File> ready_;           // files read and not handed over, in order
  std::vector<std::string> spare_;   // buffers for the thread to read into
  std::size_t taken_ = 0;  // the first path not yet handed over or passed
  std::size_t next_ = 0;   // the first path the thread has not begun
  std::size_t heldBytes_ = 0;
  // The file whose arrival wakes the reader waiting.
  std::size_t wakeAt_ = kNobodyWaits;
  bool waitsForRoom_ = false;
  bool stopping_ = false;
  bool ended_ = false;  // the thread has read its last file, or failed
  std::thread thread_;
};

}  // namespace platform::posix
