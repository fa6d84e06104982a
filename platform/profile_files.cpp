// The profile functions on our INI engine, over a Disk. A few recently used
// files stay parsed, keyed by the path as the caller spelled it and checked
// against the file's stamp on every call, so the many reads of a mission or
// id list in a row parse it once while a file changed behind our back is
// read afresh.
#include "platform/profile_files.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace platform {
namespace {

// Small on purpose: the files read again and again are the mission, the id
// list and the state file; profiles are read once each, and keeping
// thousands of them would only cost memory.
constexpr std::size_t kCacheSize = 6;

Status RefuseEdit() {
  return Status::Failure(
      FailureKind::kInvalidArgument,
      "the file cannot hold this name or value as written (a line break, "
      "or a key with \"=\" or beginning with \"[\" or \";\")");
}

}  // namespace

std::list<ProfileFiles::CachedFile>::iterator ProfileFiles::FindCached(
    const std::string& path) {
  return std::find_if(cache_.begin(), cache_.end(),
                      [&](const CachedFile& f) { return f.path == path; });
}

void ProfileFiles::ForgetFile(const std::string& path) {
  auto it = FindCached(path);
  if (it != cache_.end()) cache_.erase(it);
}

void ProfileFiles::Remember(const std::string& path, const FileStamp& stamp,
                            std::shared_ptr<IniDocument> document) {
  auto it = FindCached(path);
  if (it != cache_.end()) cache_.erase(it);
  cache_.push_front({path, stamp, std::move(document)});
  if (cache_.size() > kCacheSize) cache_.pop_back();
}

bool ProfileFiles::IsDeferred(const std::string& path) const {
  return deferred_.active && deferred_.path == path;
}

// A missing file and one that cannot be read both give no document, and
// both read as an empty file, as Windows reads them; only the second is a
// failure. `known` is the file's stamp when the caller has just taken it.
Status ProfileFiles::Load(const char* path,
                          std::shared_ptr<IniDocument>& document,
                          const FileStamp* known) {
  document.reset();
  FileStamp stamp;
  std::string key = path;
  if (IsDeferred(key) && deferred_.document) {
    document = deferred_.document;
    return Status();
  }
  if (known) {
    stamp = *known;
  } else if (!disk_.Stamp(path, stamp)) {
    ForgetFile(key);
    return Status();
  }
  auto it = FindCached(key);
  if (it != cache_.end() && it->stamp == stamp) {
    cache_.splice(cache_.begin(), cache_, it);
    document = cache_.front().document;
    return Status();
  }
  std::string bytes;
  if (Status read = disk_.Read(path, bytes); !read.ok()) return read;
  auto parsed = std::make_shared<IniDocument>(std::move(bytes));
  Remember(key, stamp, parsed);
  document = std::move(parsed);
  return Status();
}

// Replaces the file with `document`'s text, and keeps the document parsed
// under the new file's stamp.
Status ProfileFiles::Store(const char* path,
                           std::shared_ptr<IniDocument> document) {
  if (Status replaced = disk_.Replace(path, document->text()); !replaced.ok()) {
    ForgetFile(path);
    return replaced;
  }
  FileStamp stamp;
  if (disk_.Stamp(path, stamp))
    Remember(path, stamp, std::move(document));
  else
    ForgetFile(path);
  return Status();
}

// Applies `edit` to the file's current text and replaces the file with the
// result. A missing file starts empty; a file that exists but cannot be read
// is not overwritten. A deferred file is only edited in memory.
template <typename Edit>
Status ProfileFiles::Rewrite(const char* path, Edit edit) {
  const bool deferred = IsDeferred(path);
  if (deferred && deferred_.document) {
    try {
      if (!edit(*deferred_.document)) return RefuseEdit();
    } catch (...) {
      // Half edited, perhaps: none of the held writes reach the file.
      CancelWrites();
      throw;
    }
    return Status();
  }
  FileStamp stamp;
  std::shared_ptr<IniDocument> current;
  if (disk_.Stamp(path, stamp)) {
    if (Status read = Load(path, current, &stamp); !read.ok()) return read;
  }
  // A file written many times in a row (the state file during a swap) is
  // edited in its cached copy when nothing else holds that copy; the copy
  // is dropped should the edit or the write not go through.
  std::shared_ptr<IniDocument> updated;
  if (current && current.use_count() == 2 && !deferred) {
    updated = std::move(current);
  } else {
    updated = current ? std::make_shared<IniDocument>(*current)
                      : std::make_shared<IniDocument>();
    current.reset();
  }
  bool edited = false;
  try {
    edited = edit(*updated);
  } catch (...) {
    ForgetFile(path);
    throw;
  }
  if (!edited) return RefuseEdit();
  if (deferred) {
    deferred_.document = std::move(updated);
    return Status();
  }
  return Store(path, std::move(updated));
}

Status ProfileFiles::ReadProfile(const char* path) {
  FileStamp stamp;
  std::shared_ptr<IniDocument> document;
  if (disk_.Stamp(path, stamp)) return Load(path, document);
  // No regular file: a missing one reads as empty; a folder or a broken
  // link in its place is a file that cannot be read.
  std::string bytes;
  Status read = disk_.Read(path, bytes);
  if (read.ok() || !disk_.Exists(path)) return Status();
  return read;
}

void ProfileFiles::Forget() { cache_.clear(); }

void ProfileFiles::DeferWrites(const char* path) {
  CancelWrites();
  deferred_.path = path;
  deferred_.active = true;
}

Status ProfileFiles::FlushWrites() {
  DeferredFile held = std::move(deferred_);
  deferred_ = DeferredFile();
  if (!held.active || !held.document) return Status();
  return Store(held.path.c_str(), std::move(held.document));
}

void ProfileFiles::CancelWrites() noexcept {
  deferred_.active = false;
  deferred_.path.clear();
  deferred_.document.reset();
}

unsigned ProfileFiles::GetPrivateProfileStringA(const char* section,
                                                const char* key,
                                                const char* def, char* buffer,
                                                unsigned size,
                                                const char* path) {
  if (size == 0) return 0;
  std::string_view value = def ? def : "";
  std::shared_ptr<IniDocument> document;
  (void)Load(path, document);  // an unreadable file reads as an empty one
  std::optional<std::string_view> found;
  if (document) found = document->Find(section, key);
  if (found) value = *found;
  std::size_t count = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), count);
  buffer[count] = '\0';
  return static_cast<unsigned>(count);
}

int ProfileFiles::GetPrivateProfileIntA(const char* section, const char* key,
                                        int def, const char* path) {
  std::shared_ptr<IniDocument> document;
  (void)Load(path, document);  // an unreadable file reads as an empty one
  if (!document) return def;
  auto found = document->Find(section, key);
  return found ? ParseProfileInt(*found, def) : def;
}

Status ProfileFiles::WritePrivateProfileStringA(const char* section,
                                                const char* key,
                                                const char* value,
                                                const char* path) {
  return Rewrite(path, [&](IniDocument& document) {
    return document.SetValue(section, key, value);
  });
}

Status ProfileFiles::WritePrivateProfileSectionA(const char* section,
                                                 const char* lines,
                                                 const char* path) {
  std::vector<std::string_view> list;
  for (const char* line = lines; line && *line; line += std::strlen(line) + 1)
    list.emplace_back(line);
  return Rewrite(path, [&](IniDocument& document) {
    return document.ReplaceSection(section, list);
  });
}

}  // namespace platform
