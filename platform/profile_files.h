// The profile functions (INI files: damage profiles, ship configurations,
// the mission, the id list, the state file) on our INI engine, over a Disk.
// Read as Windows reads them; written by replacing the file atomically and
// keeping every byte that the write does not concern. A few recently used
// files stay parsed, keyed by the path as the caller spelled it and checked
// against the file's stamp on every call, so the many reads of a mission in
// a row parse it once, while a file changed behind our back is read afresh.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/disk.h"
#include "platform/ini_document.h"
#include "platform/status.h"

namespace platform {

class ProfileFiles {
 public:
  explicit ProfileFiles(Disk& disk) : disk_(disk) {}
  ProfileFiles(const ProfileFiles&) = delete;
  ProfileFiles& operator=(const ProfileFiles&) = delete;

  // The signed value, or `def` when the file, section or key is missing or
  // the value is empty.
  int GetPrivateProfileIntA(const char* section, const char* key, int def,
                            const char* path);
  // Copies at most size - 1 characters and a terminator; returns the count.
  // A file that cannot be read reads as an empty one.
  unsigned GetPrivateProfileStringA(const char* section, const char* key,
                                    const char* def, char* buffer,
                                    unsigned size, const char* path);
  // Fails when the file cannot be written, or could not hold the name or
  // value as written: a line break, or a key holding "=" or beginning with
  // "[" or ";" (it would inject lines into the file).
  Status WritePrivateProfileStringA(const char* section, const char* key,
                                    const char* value, const char* path);
  // `lines` is a run of NUL-terminated lines closed by one more NUL.
  Status WritePrivateProfileSectionA(const char* section, const char* lines,
                                     const char* path);

  // Reads and parses the profile now, for the profile functions that
  // follow: they read a file they cannot read as an empty one, so an
  // operation that must not take an unreadable file for an empty one reads
  // it here first. Fails when the file is there but cannot be read; a
  // missing file is no failure and reads as empty.
  Status ReadProfile(const char* path);
  // Forgets every parsed file (tests that edit files behind our back).
  void Forget();

  // From now on, writes to the profile `path` (spelled as the writes spell
  // it) edit a copy held in memory, which reads of it see; the file itself
  // is written once, by FlushWrites. For a file written many times in a
  // row. A write is still refused at once when the file could not hold it,
  // and the first write still reads the file as a write would.
  void DeferWrites(const char* path);
  // Writes the deferred profile if a write changed it, and ends the
  // deferral.
  Status FlushWrites();
  // Ends the deferral, dropping the writes it held.
  void CancelWrites() noexcept;

 private:
  struct CachedFile {
    std::string path;
    FileStamp stamp;
    // Readers get it as const; a write may edit it in place.
    std::shared_ptr<IniDocument> document;
  };
  struct DeferredFile {
    bool active = false;
    std::string path;
    std::shared_ptr<IniDocument> document;
  };

  std::list<CachedFile>::iterator FindCached(const std::string& path);
  void ForgetFile(const std::string& path);
  void Remember(const std::string& path, const FileStamp& stamp,
                std::shared_ptr<IniDocument> document);
  bool IsDeferred(const std::string& path) const;
  // `document` is null when the file is missing or cannot be read (the
  // Status says why it could not).
  Status Load(const char* path, std::shared_ptr<IniDocument>& document,
              const FileStamp* known = nullptr);
  Status Store(const char* path, std::shared_ptr<IniDocument> document);
  template <typename Edit>
  Status Rewrite(const char* path, Edit edit);

  Disk& disk_;
  std::list<CachedFile> cache_;  // most recently used first
  DeferredFile deferred_;
};

}  // namespace platform
