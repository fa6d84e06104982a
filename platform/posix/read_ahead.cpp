#include "platform/posix/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/posix/path_resolution.h"

namespace platform::posix {
namespace {

// The folders of the files being read, each opened once for the files read
// from it: a file is then opened by its name alone, not by its whole path
// walked again. The walk reads each backup copy and then its live profile,
// so the last two folders are kept open. A folder opened by its path stands
// for it only while this thread reads on; it is closed when the reading
// stops.
class OpenFolders {
 public:
  OpenFolders() = default;
  OpenFolders(const OpenFolders&) = delete;
  OpenFolders& operator=(const OpenFolders&) = delete;
  ~OpenFolders() {
    for (Folder& folder : folders_)
      if (folder.fd >= 0) ::close(folder.fd);
  }

  // The open folder of `path` ("/" separators), or -1 when it cannot be
  // opened; `name` gets the name within it.
  int Of(const std::string& path, const char*& name) {
    const std::size_t slash = path.rfind('/');
    name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    const std::string_view folder = FolderOf(path);
    for (Folder& known : folders_)
      if (known.fd >= 0 && known.path == folder) {
        known.used = ++uses_;
        return known.fd;
      }
    Folder& oldest =
        folders_[0].used <= folders_[1].used ? folders_[0] : folders_[1];
    if (oldest.fd >= 0) ::close(oldest.fd);
    oldest.path.assign(folder);
    oldest.fd = ::open(oldest.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    oldest.used = ++uses_;
    return oldest.fd;
  }

 private:
  struct Folder {
    std::string path;
    int fd = -1;
    unsigned long used = 0;
  };
  std::array<Folder, 2> folders_;
  unsigned long uses_ = 0;
};

}  // namespace

void ReadAhead::Start(std::vector<std::string> paths) {
  Stop();
  if (paths.empty()) return;
  paths_ = std::move(paths);
  index_.reserve(paths_.size());
  // A path listed twice is taken at its first place.
  for (std::size_t i = paths_.size(); i-- > 0;) index_[paths_[i]] = i;
  try {
    PrepareBuffers();
    spare_.swap(fresh_);
    spare_.reserve(kMaxFiles);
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
    room_.notify_all();
    thread_.join();
  }
  paths_.clear();
  index_ = {};
  mine_.clear();
  position_ = 0;
  ready_.clear();
  spare_.clear();
  taken_ = 0;
  next_ = 0;
  heldBytes_ = 0;
  stopping_ = false;
  ended_ = false;
  waitsForRoom_ = false;
  wakeAt_ = kNobodyWaits;
}

bool ReadAhead::Full() const {
  return ready_.size() >= kMaxFiles || heldBytes_ >= kMaxBytes;
}

void ReadAhead::Run() noexcept {
  try {
    ReadAll();
  } catch (...) {
    // Out of memory: the reader reads what is left itself.
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  arrived_.notify_all();
}

void ReadAhead::ReadAll() {
  OpenFolders folders;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (Full()) {
      waitsForRoom_ = true;
      room_.wait(lock, [this] { return stopping_ || !Full(); });
      waitsForRoom_ = false;
    }
    if (stopping_ || next_ >= paths_.size()) return;
    File file;
    file.index = next_++;
    if (!spare_.empty()) {
      file.bytes = std::move(spare_.back());
      spare_.pop_back();
    }
    const std::string& path = paths_[file.index];
    lock.unlock();
    try {
      const char* name = nullptr;
      const int folder = folders.Of(path, name);
      file.read = folder >= 0 && read_(folder, name, file.bytes, file.st);
    } catch (...) {
      file.read = false;
    }
    if (!file.read) file.bytes = {};
    lock.lock();
    if (file.index < taken_) continue;  // passed over meanwhile
    heldBytes_ += file.bytes.size();
    const std::size_t index = file.index;
    ready_.push_back(std::move(file));
    if (index >= wakeAt_ || (Full() && wakeAt_ != kNobodyWaits))
      arrived_.notify_one();
  }
}

bool ReadAhead::Take(const std::string& path, std::string& bytes,
                     struct stat& st) {
  if (!thread_.joinable()) return false;
  const auto found = index_.find(path);
  if (found == index_.end() || found->second < position_) return false;
  const std::size_t wanted = found->second;
  position_ = wanted + 1;
  // Those before `wanted` are passed over.
  while (!mine_.empty() && mine_.front().index < wanted) mine_.pop_front();
  if (mine_.empty() && !HandOver(wanted)) return false;
  if (mine_.front().index != wanted) return false;
  File file = std::move(mine_.front());
  mine_.pop_front();
  bufferBytes_ =
      std::clamp(file.bytes.size() + 1, bufferBytes_, kMaxBufferBytes);
  if (!file.read) return false;
  bytes = std::move(file.bytes);
  st = file.st;
  return true;
}

void ReadAhead::PrepareBuffers() {
  const std::size_t wanted = std::min(kMaxFiles, paths_.size());
  fresh_.reserve(wanted);
  while (fresh_.size() < wanted) {
    fresh_.emplace_back();
    fresh_.back().reserve(bufferBytes_);
  }
}

bool ReadAhead::HandOver(std::size_t wanted) {
  try {
    PrepareBuffers();
  } catch (...) {
    // Out of memory: the thread makes its own.
  }
  std::unique_lock<std::mutex> lock(mutex_);
  while (!fresh_.empty() && spare_.size() < kMaxFiles) {
    spare_.push_back(std::move(fresh_.back()));
    fresh_.pop_back();
  }
  taken_ = wanted;
  for (;;) {
    // Those before `wanted` are passed over.
    while (!ready_.empty() && ready_.front().index < wanted) {
      heldBytes_ -= ready_.front().bytes.size();
      ready_.pop_front();
    }
    if (!ready_.empty() && ready_.front().index == wanted) break;
    if (next_ <= wanted || ended_) {
      // Not begun, or never to come: the caller reads it, the thread the
      // ones after it.
      next_ = wanted + 1;
      taken_ = wanted + 1;
      if (waitsForRoom_ && !Full()) room_.notify_one();
      return false;
    }
    // The thread is reading it: woken once a few more are read too, not
    // for each file.
    wakeAt_ = std::min(wanted + kWakeAfter, paths_.size()) - 1;
    arrived_.wait(lock);
    wakeAt_ = kNobodyWaits;
  }
  mine_.swap(ready_);
  taken_ = mine_.back().index + 1;
  heldBytes_ = 0;
  if (waitsForRoom_) room_.notify_one();
  return true;
}

}  // namespace platform::posix
