#include "platform/posix/read_ahead.h"

#include <utility>

namespace platform::posix {

void ReadAhead::Start(std::vector<std::string> paths) {
  Stop();
  if (paths.empty()) return;
  paths_ = std::move(paths);
  index_.reserve(paths_.size());
  // A path listed twice is taken at its first place.
  for (std::size_t i = paths_.size(); i-- > 0;) index_[paths_[i]] = i;
  try {
    thread_ = std::thread(&ReadAhead::Run, this);
  } catch (...) {
    // No thread to be had: the reader reads every file itself.
    paths_.clear();
    index_.clear();
  }
}

void ReadAhead::Stop() {
  // Called before every rename: nothing to do costs nothing.
  if (!thread_.joinable() && paths_.empty()) return;
  if (thread_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  paths_.clear();
  index_ = {};
  ready_.clear();
  taken_ = 0;
  next_ = 0;
  heldBytes_ = 0;
  stopping_ = false;
  ended_ = false;
}

void ReadAhead::Run() noexcept {
  try {
    ReadAll();
  } catch (...) {
    // Out of memory: the reader reads what is left itself.
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void ReadAhead::ReadAll() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] {
      return stopping_ || (ready_.size() < kMaxFiles && heldBytes_ < kMaxBytes);
    });
    if (stopping_ || next_ >= paths_.size()) return;
    File file;
    file.index = next_++;
    const std::string& path = paths_[file.index];
    lock.unlock();
    try {
      file.read = read_(path, file.bytes, file.st);
    } catch (...) {
      file.read = false;
    }
    if (!file.read) file.bytes = {};
    lock.lock();
    if (file.index < taken_) continue;  // passed over meanwhile
    heldBytes_ += file.bytes.size();
    ready_.push_back(std::move(file));
    changed_.notify_all();
  }
}

bool ReadAhead::Take(const std::string& path, std::string& bytes,
                     struct stat& st) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!thread_.joinable()) return false;
  const auto found = index_.find(path);
  if (found == index_.end() || found->second < taken_) return false;
  const std::size_t wanted = found->second;
  taken_ = wanted;
  for (;;) {
    // Those before `wanted` are passed over.
    while (!ready_.empty() && ready_.front().index < wanted) {
      heldBytes_ -= ready_.front().bytes.size();
      ready_.pop_front();
      changed_.notify_all();
    }
    if (!ready_.empty() && ready_.front().index == wanted) break;
    if (next_ <= wanted || ended_) {
      // Not begun, or never to come: the caller reads it, the thread the
      // ones after it.
      next_ = wanted + 1;
      taken_ = wanted + 1;
      return false;
    }
    changed_.wait(lock);  // the thread is reading it
  }
  File file = std::move(ready_.front());
  ready_.pop_front();
  taken_ = wanted + 1;
  heldBytes_ -= file.bytes.size();
  changed_.notify_all();
  if (!file.read) return false;
  bytes = std::move(file.bytes);
  st = file.st;
  return true;
}

}  // namespace platform::posix
