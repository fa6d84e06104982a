// The INI reader against the plain reference reading: whatever the bytes,
// every lookup gives the reference's answer, found or missing, and integer
// values convert as GetPrivateProfileIntA converts them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ini_reference.h"
#include "platform/ini_document.h"

namespace {

using fuzz_support::ReadReference;
using fuzz_support::Require;

std::string FlipCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void CompareLookup(const platform::IniDocument& document,
                   const fuzz_support::ReferenceIni& reference,
                   std::string_view section, std::string_view key) {
  auto found = document.Find(section, key);
  auto expected = reference.Find(section, key);
  Require(found.has_value() == expected.has_value(),
          "Find disagrees on whether the key exists");
  if (found) Require(*found == *expected, "Find gives another value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const platform::IniDocument document(text);
  Require(document.text() == text, "the document changed its text");
  const auto reference = ReadReference(text);

  // Every key the reference sees, under its own name and with letter case
  // flipped, and its integer reading.
  std::size_t lookups = 0;
  for (const auto& section : reference.sections) {
    for (const auto& [key, value] : section.keys) {
      CompareLookup(document, reference, section.name, key);
      CompareLookup(document, reference, FlipCase(section.name), FlipCase(key));
      Require(platform::ParseProfileInt(value, -1) ==
                  fuzz_support::ReferenceInt(value, -1),
              "ParseProfileInt disagrees");
      if (++lookups > 512) break;
    }
    if (lookups > 512) break;
  }

  // Names taken from every line, whether or not they are keys there: a
  // missing answer must be missing in both.
  std::vector<std::string_view> names;
  for (const auto& line : reference.lines) {
    std::string_view content = line.content;
    std::size_t cut = content.find_first_of("=]");
    names.push_back(content.substr(0, cut));
    if (cut != std::string_view::npos) names.push_back(content.substr(cut + 1));
    if (names.size() > 24) break;
  }
  for (std::string_view section : names)
    for (std::string_view key : names)
      CompareLookup(document, reference, section, key);
  return 0;
}
