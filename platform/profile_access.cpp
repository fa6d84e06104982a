// The profile functions on our INI engine. A few recently used files stay
// parsed, keyed by the path as the caller spelled it and checked against the
// file's stamp on every call, so the many reads of a mission or id list in a
// row parse it once while a file changed behind our back is read afresh.
#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ini_document.h"
#include "platform/platform.h"
#include "platform/seam_internal.h"

namespace platform {
namespace {

using internal::FileStamp;

struct CachedFile {
  std::string path;
  FileStamp stamp;
  // Readers get it as const; a write may edit it in place (see Rewrite).
  std::shared_ptr<IniDocument> document;
};

// Small on purpose: the files read again and again are the mission, the id
// list and the state file; profiles are read once each, and keeping
// thousands of them would only cost memory.
constexpr std::size_t kCacheSize = 6;
std::list<CachedFile> g_cache;  // most recently used first

std::list<CachedFile>::iterator FindCached(const std::string& path) {
  return std::find_if(g_cache.begin(), g_cache.end(),
                      [&](const CachedFile& f) { return f.path == path; });
}

void Forget(const std::string& path) {
  auto it = FindCached(path);
  if (it != g_cache.end()) g_cache.erase(it);
}

void Remember(const std::string& path, const FileStamp& stamp,
              std::shared_ptr<IniDocument> document) {
  auto it = FindCached(path);
  if (it != g_cache.end()) g_cache.erase(it);
  g_cache.push_front({path, stamp, std::move(document)});
  if (g_cache.size() > kCacheSize) g_cache.pop_back();
}

// A file whose writes are held in memory (see DeferProfileWrites): its
// document, once a write has made one, is what reads of it see.
struct DeferredFile {
  bool active = false;
  std::string path;
  std::shared_ptr<IniDocument> document;
};
DeferredFile g_deferred;

bool IsDeferred(const std::string& path) {
  return g_deferred.active && g_deferred.path == path;
}

// The parsed file, or null when it is missing or cannot be read (both read
// as an empty file, as Windows reads them). `known` is the file's stamp when
// the caller has just taken it.
std::shared_ptr<IniDocument> Load(const char* path,
                                  const FileStamp* known = nullptr) {
  FileStamp stamp;
  std::string key = path;
  if (IsDeferred(key) && g_deferred.document) return g_deferred.document;
  if (known) {
    stamp = *known;
  } else if (!internal::GetFileStamp(path, stamp)) {
    Forget(key);
    return nullptr;
  }
  auto it = FindCached(key);
  if (it != g_cache.end() && it->stamp == stamp) {
    g_cache.splice(g_cache.begin(), g_cache, it);
    return g_cache.front().document;
  }
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return nullptr;
  auto document = std::make_shared<IniDocument>(std::move(bytes));
  Remember(key, stamp, document);
  return document;
}

bool RefuseEdit() {
  internal::SetLastError(
      "the file cannot hold this name or value as written (a line break, "
      "or a key with \"=\" or beginning with \"[\" or \";\")");
  return false;
}

// Replaces the file with `document`'s text, and keeps the document parsed
// under the new file's stamp.
bool Store(const char* path, std::shared_ptr<IniDocument> document) {
  if (!ReplaceFileContents(path, document->text())) {
    Forget(path);
    return false;
  }
  FileStamp stamp;
  if (internal::GetFileStamp(path, stamp))
    Remember(path, stamp, std::move(document));
  else
    Forget(path);
  return true;
}

// Applies `edit` to the file's current text and replaces the file with the
// result. A missing file starts empty; a file that exists but cannot be read
// is not overwritten. A deferred file is only edited in memory.
template <typename Edit>
bool Rewrite(const char* path, Edit edit) {
  const bool deferred = IsDeferred(path);
  if (deferred && g_deferred.document) {
    try {
      if (!edit(*g_deferred.document)) return RefuseEdit();
    } catch (...) {
      // Half edited, perhaps: none of the held writes reach the file.
      CancelProfileWrites();
      throw;
    }
    return true;
  }
  FileStamp stamp;
  std::shared_ptr<IniDocument> current;
  if (internal::GetFileStamp(path, stamp)) {
    current = Load(path, &stamp);
    if (!current) return false;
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
    Forget(path);
    throw;
  }
  if (!edited) return RefuseEdit();
  if (deferred) {
    g_deferred.document = std::move(updated);
    return true;
  }
  return Store(path, std::move(updated));
}

}  // namespace

bool ReadProfile(const char* path) {
  FileStamp stamp;
  if (internal::GetFileStamp(path, stamp)) return Load(path) != nullptr;
  // No regular file: a missing one reads as empty; a folder or a broken
  // link in its place is a file that cannot be read.
  std::string bytes;
  if (ReadFileBytes(path, bytes)) return true;
  std::string reason = LastErrorText();
  FindData entry;
  std::intptr_t handle = _findfirst(path, &entry);
  if (handle == -1) return true;
  _findclose(handle);
  internal::SetLastError(std::move(reason));
  return false;
}

void FlushProfileCache() { g_cache.clear(); }

void DeferProfileWrites(const char* path) {
  CancelProfileWrites();
  g_deferred.path = path;
  g_deferred.active = true;
}

bool FlushProfileWrites() {
  DeferredFile held = std::move(g_deferred);
  g_deferred = DeferredFile();
  if (!held.active || !held.document) return true;
  return Store(held.path.c_str(), std::move(held.document));
}

void CancelProfileWrites() noexcept {
  g_deferred.active = false;
  g_deferred.path.clear();
  g_deferred.document.reset();
}

unsigned GetPrivateProfileStringA(const char* section, const char* key,
                                  const char* def, char* buffer, unsigned size,
                                  const char* path) {
  if (size == 0) return 0;
  std::string_view value = def ? def : "";
  auto document = Load(path);
  std::optional<std::string_view> found;
  if (document) found = document->Find(section, key);
  if (found) value = *found;
  std::size_t count = std::min<std::size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), count);
  buffer[count] = '\0';
  return static_cast<unsigned>(count);
}

int GetPrivateProfileIntA(const char* section, const char* key, int def,
                          const char* path) {
  auto document = Load(path);
  if (!document) return def;
  auto found = document->Find(section, key);
  return found ? ParseProfileInt(*found, def) : def;
}

bool WritePrivateProfileStringA(const char* section, const char* key,
                                const char* value, const char* path) {
  return Rewrite(path, [&](IniDocument& document) {
    return document.SetValue(section, key, value);
  });
}

bool WritePrivateProfileSectionA(const char* section, const char* lines,
                                 const char* path) {
  std::vector<std::string_view> list;
  for (const char* line = lines; line && *line; line += std::strlen(line) + 1)
    list.emplace_back(line);
  return Rewrite(path, [&](IniDocument& document) {
    return document.ReplaceSection(section, list);
  });
}

}  // namespace platform
