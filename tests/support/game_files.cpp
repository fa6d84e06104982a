// Game folders and profiles as the end-to-end suites compare them.
#include "support/game_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "install/layout.h"
#include "platform/ini_document.h"

namespace testing_support {
namespace fs = std::filesystem;

// A "\n" that already follows a "\r" still gains one, so "a\r\nb" becomes "a\r\r\nb", whereas
// InstallFixture::Write leaves any text holding "\r" as it is.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string StrippedProfile(const std::string& profile) {
  platform::IniDocument document(profile);
  // When ReplaceSection reports false, the calling test is marked failed but goes on, and the text
  // is returned as the document then holds it.
  EXPECT_TRUE(document.ReplaceSection(kGunstationsSection, {kStrippedLine}));
  return document.text();
}

std::map<std::string, std::string> Snapshot(const fs::path& root,
                                            FolderEntries folders) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Lexically: a link is named where it lies, not where it leads.
    const std::string name =
        entry.path().lexically_relative(root).generic_string();
    // symlink_status types a link as a symlink rather than as its target, so a linked file or
    // folder adds nothing; a linked folder is not descended into either.
    const fs::file_type type = entry.symlink_status().type();
    if (type == fs::file_type::directory) {
      if (folders == FolderEntries::kListed) files[name + "/"] = "";
    } else if (type == fs::file_type::regular) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

}  // namespace testing_support
