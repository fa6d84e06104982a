// What the end-to-end suites compare a game folder with: its files as bytes,
// a profile as a swap strips it, text with the game files' line endings.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// `text` with each "\n" made "\r\n", as InstallFixture::Write writes it.
std::string Crlf(const std::string& text);

// `profile` as a swap leaves it when it strips the guns: the lines of its
// "gunstations" section replaced by the stripped line by the INI engine's
// own edit, every other byte kept.
std::string StrippedProfile(const std::string& profile);

enum class FolderEntries { kLeftOut, kListed };

// Every regular file under `root` with its bytes, by its path relative to
// `root` with "/" separators; links are not followed. With kListed, each
// folder too, its path ending in "/", mapped to "".
std::map<std::string, std::string> Snapshot(
    const std::filesystem::path& root,
    FolderEntries folders = FolderEntries::kLeftOut);

}  // namespace testing_support
