// The one seam between tolvex and the operating system: files, folders,
// profiles (INI files) and message boxes, named as Windows names them.
//
// Every path may use "\" or "/" and keeps ".." steps. On POSIX each component
// is matched ignoring ASCII case when the exact name is missing, so a game
// folder copied from Windows (OBJECTS_DP, Ships, BUNKER.DP) works as it does
// there. Results follow the Windows functions; where Windows leaves a result
// to be ignored, ours still reports it, and LastErrorText() says why the last
// failing call failed. The backends live in posix/ and win32/; the INI engine
// and the message box are shared by both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// ---- Messages -------------------------------------------------------------

using WindowHandle = void*;

inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr int kIdOk = 1;

// Shows a modal message with one OK button through the installed handler
// and returns kIdOk. Without a handler the message goes to stderr.
int MessageBoxA(WindowHandle owner, const char* text, const char* caption,
                unsigned style);

using MessageBoxHandler =
    std::function<int(WindowHandle owner, const std::string& text,
                      const std::string& caption, unsigned style)>;
// Installs the front end's way of showing messages; returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// ---- Profiles (INI files) -------------------------------------------------
// Read as Windows reads them; written by replacing the file atomically and
// keeping every byte that the write does not concern. A file read by many
// calls in a row is parsed once.

int GetPrivateProfileIntA(const char* section, const char* key, int def,
                          const char* path);
// Copies at most size - 1 characters and a terminator; returns the count.
unsigned GetPrivateProfileStringA(const char* section, const char* key,
                                  const char* def, char* buffer, unsigned size,
                                  const char* path);
// False when the file cannot be written, or when the file could not hold
// the name or value as written: a line break, or a key holding "=" or
// beginning with "[" or ";" (it would inject lines into the file).
[[nodiscard]] bool WritePrivateProfileStringA(const char* section,
                                              const char* key,
                                              const char* value,
                                              const char* path);
// `lines` is a run of NUL-terminated lines closed by one more NUL.
[[nodiscard]] bool WritePrivateProfileSectionA(const char* section,
                                               const char* lines,
                                               const char* path);
// Reads and parses the profile now, for the profile functions that follow:
// they read a file they cannot read as an empty one, so an operation that
// must not take an unreadable file for an empty one reads it here first.
// False, with LastErrorText(), when the file is there but cannot be read; a
// missing file is no failure and reads as empty.
[[nodiscard]] bool ReadProfile(const char* path);
// Forgets every parsed file (tests that edit files behind our back).
void FlushProfileCache();
// From now on, writes to the profile `path` (spelled as the writes spell
// it) edit a copy held in memory, which reads of it see; the file itself is
// written once, by FlushProfileWrites. For a file written many times in a
// row. A write is still refused at once when the file could not hold it,
// and the first write still reads the file as a write would.
void DeferProfileWrites(const char* path);
// Writes the deferred profile if a write changed it, and ends the deferral.
// False, with LastErrorText(), when the file could not be written.
[[nodiscard]] bool FlushProfileWrites();
// Ends the deferral, dropping the writes it held.
void CancelProfileWrites() noexcept;

// ---- Files and folders ----------------------------------------------------

inline constexpr unsigned kAttribSubdir = 0x10;

struct FindData {
  unsigned attrib = 0;  // kAttribSubdir for a folder
  char name[260] = {};  // the bare name
};

// Patterns: "folder\*.dp", "folder\*." (names without a dot, with "." and
// ".."), or a plain name (does it exist?). Entries come sorted as NTFS
// sorts them. -1 when nothing matches or the folder is missing.
std::intptr_t _findfirst(const char* pattern, FindData* data);
// 0 while it delivered one more entry, -1 at the end.
int _findnext(std::intptr_t handle, FindData* data);
int _findclose(std::intptr_t handle);

// Copies, overwriting; the destination is replaced atomically.
[[nodiscard]] bool CopyFileA(const char* source, const char* destination,
                             bool failIfExists);
// 0 on success; -1 with errno set (EEXIST when the folder exists).
int _mkdir(const char* path);
// 0 on success, -1 on failure.
int remove(const char* path);
// The file opened for reading ("rt" or "rb"), or null.
std::FILE* fopen(const char* path, const char* mode);
int fclose(std::FILE* file);
// The length written, without terminator; 0 on failure; the size needed,
// terminator included, when the buffer is too small.
unsigned GetCurrentDirectoryA(unsigned size, char* buffer);
// First n characters compared ignoring ASCII case; 0 when equal.
int _strnicmp(const char* a, const char* b, std::size_t n);

// Whole-file access for the operations that rewrite profiles.
[[nodiscard]] bool ReadFileBytes(const char* path, std::string& out);
// Writes a temporary file beside `path` (beside the target of a symbolic
// link), then renames it over the file: readers see the old or the new
// bytes, never a part. A file that already holds exactly these bytes is
// left as it is, times included; a read-only one is still refused.
[[nodiscard]] bool ReplaceFileContents(const char* path,
                                       std::string_view bytes);

// Why the last failing call of this seam failed ("Permission denied").
std::string LastErrorText();

// ---- Fault injection (tests) ----------------------------------------------

enum class FaultOp { Read, Copy, Write, Rename, Remove, Mkdir };
// Returns true to make the operation on `path` fail as an I/O error would.
using FaultHook = std::function<bool(FaultOp op, const std::string& path)>;
FaultHook SetFaultHook(FaultHook hook);

}  // namespace platform
