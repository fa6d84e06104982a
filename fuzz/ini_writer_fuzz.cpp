// The INI writer on any file: a write it accepts changes only the lines it
// must, keeps every other line and break byte for byte, leaves every other
// key reading as before, and reads back what was written; a write it refuses
// is one that could not read back, and changes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/ini_reference.h"
#include "platform/ini_document.h"

namespace {

using fuzz_support::EqualFolded;
using fuzz_support::Line;
using fuzz_support::ReadBackValue;
using fuzz_support::ReadReference;
using fuzz_support::ReferenceIni;
using fuzz_support::Require;
using fuzz_support::TrimBlanks;

bool HasBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

bool SectionWritable(std::string_view name) {
  return !HasBreak(name) && name.find(']') == std::string_view::npos;
}

// Every key outside `skipSection` (and outside `skipKey` of it, when given)
// reads the same in both, and no such key appears or vanishes.
void RequireOtherKeysKept(const ReferenceIni& before, const ReferenceIni& after,
                          std::string_view skipSection,
                          const std::string_view* skipKey) {
  auto skipped = [&](std::string_view section, std::string_view key) {
    if (!EqualFolded(section, skipSection)) return false;
    return !skipKey || EqualFolded(key, *skipKey);
  };
  for (const auto& section : before.sections)
    for (const auto& [key, value] : section.keys)
      if (!skipped(section.name, key))
        Require(after.Find(section.name, key) == value,
                "a key the write does not concern changed");
  for (const auto& section : after.sections)
    for (const auto& [key, value] : section.keys)
      if (!skipped(section.name, key))
        Require(before.Find(section.name, key).has_value(),
                "a key appeared that the write did not ask for");
}

// The lines are those of `before` with at most one line replaced and at
// most `added` lines inserted at one place; a kept line keeps its break,
// except that a last line without one may gain one.
void RequireFewLinesChanged(const std::vector<Line>& before,
                            const std::vector<Line>& after, std::size_t added) {
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() &&
         before[prefix] == after[prefix])
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  std::size_t removedCount = before.size() - prefix - suffix;
  std::size_t insertedCount = after.size() - prefix - suffix;
  Require(removedCount <= 1, "the write changed more than one existing line");
  Require(insertedCount <= added + removedCount,
          "the write added more lines than it needed");
  Require(insertedCount >= removedCount, "the write removed a line");
}

void FuzzSetValue(const std::string& text, std::string_view section,
                  std::string_view key, std::string_view value) {
  platform::IniDocument document(text);
  const bool accepted = document.SetValue(section, key, value);
  const std::string_view trimmedSection = TrimBlanks(section);
  const std::string_view trimmedKey = TrimBlanks(key);
  const bool writable =
      SectionWritable(trimmedSection) && !HasBreak(trimmedKey) &&
      trimmedKey.find('=') == std::string_view::npos &&
      (trimmedKey.empty() ||
       (trimmedKey.front() != '[' && trimmedKey.front() != ';')) &&
      !HasBreak(value);
  Require(accepted == writable,
          accepted ? "a write that cannot read back was accepted"
                   : "a write that would read back was refused");
  if (!accepted) {
    Require(document.text() == text, "a refused write changed the text");
    return;
  }
  const ReferenceIni before = ReadReference(text);
  const ReferenceIni after = ReadReference(document.text());
  Require(after.Find(section, key) == std::string(ReadBackValue(value)),
          "the value written does not read back");
  RequireOtherKeysKept(before, after, trimmedSection, &trimmedKey);
  RequireFewLinesChanged(before.lines, after.lines, 2);
}

void FuzzReplaceSection(const std::string& text, std::string_view section,
                        const std::vector<std::string>& lines) {
  platform::IniDocument document(text);
  std::vector<std::string_view> views(lines.begin(), lines.end());
  const bool accepted = document.ReplaceSection(section, views);
  const std::string_view name = TrimBlanks(section);
  bool writable = SectionWritable(name);
  for (const auto& line : lines) {
    std::string_view start = TrimBlanks(line);
    writable =
        writable && !HasBreak(line) && (start.empty() || start.front() != '[');
  }
  Require(accepted == writable,
          accepted ? "a section that cannot read back was accepted"
                   : "a section that would read back was refused");
  if (!accepted) {
    Require(document.text() == text, "a refused write changed the text");
    return;
  }
  const ReferenceIni before = ReadReference(text);
  const ReferenceIni after = ReadReference(document.text());

  // The section now holds exactly the keys of the given lines.
  const ReferenceIni expected = ReadReference([&] {
    std::string written = "[" + std::string(name) + "]\n";
    for (const auto& line : lines) written += line + "\n";
    return written;
  }());
  const auto* wanted = expected.FindSection(name);
  const auto* got = after.FindSection(name);
  Require(wanted && got, "the section is missing after the write");
  Require(got->keys == wanted->keys, "the section holds other keys");
  RequireOtherKeysKept(before, after, name, nullptr);

  // Lines before the header and from the blank lines that close the old
  // section on are kept, byte for byte.
  const std::vector<Line>& old = before.lines;
  const std::vector<Line>& now = after.lines;
  const auto* previous = before.FindSection(name);
  if (!previous) {
    Require(now.size() == old.size() + 1 + lines.size(),
            "an added section has other lines");
    for (std::size_t i = 0; i < old.size(); ++i)
      Require(now[i].content == old[i].content &&
                  (i + 1 == old.size() || now[i] == old[i]),
              "an added section changed an earlier line");
    Require(TrimBlanks(now[old.size()].content).substr(0, 1) == "[",
            "an added section has no header");
    return;
  }
  std::size_t header = previous->headerLine;
  std::size_t next = header + 1;
  while (next < old.size() &&
         !(TrimBlanks(old[next].content).substr(0, 1) == "["))
    ++next;
  std::size_t contentEnd = next;
  while (contentEnd > header + 1 &&
         TrimBlanks(old[contentEnd - 1].content).empty())
    --contentEnd;
  Require(now.size() == header + 1 + lines.size() + (old.size() - contentEnd),
          "the replaced section has another number of lines");
  for (std::size_t i = 0; i < header; ++i)
    Require(now[i] == old[i], "a line before the section changed");
  Require(now[header].content == old[header].content,
          "the section's header line changed");
  for (std::size_t i = 0; i < lines.size(); ++i)
    Require(now[header + 1 + i].content == lines[i],
            "a written line reads otherwise");
  for (std::size_t i = contentEnd; i < old.size(); ++i) {
    const Line& kept = now[i - contentEnd + header + 1 + lines.size()];
    Require(kept.content == old[i].content, "a line after the section changed");
    // A lone CR right before an empty LF line would fuse with it into one
    // CRLF and lose the line: that one joint may become CR, CRLF.
    bool joint = i == contentEnd && old[i].content.empty() &&
                 old[i].lineBreak == "\n" && kept.lineBreak == "\r\n";
    if (i + 1 < old.size() && !joint)
      Require(kept.lineBreak == old[i].lineBreak,
              "a line after the section lost its break");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool replaceSection = input.ConsumeBool();
  const std::string section = input.ConsumeRandomLengthString(40);
  if (replaceSection) {
    std::vector<std::string> lines(input.ConsumeIntegralInRange(0, 6));
    for (auto& line : lines) line = input.ConsumeRandomLengthString(40);
    FuzzReplaceSection(input.ConsumeRemainingBytesAsString(), section, lines);
  } else {
    const std::string key = input.ConsumeRandomLengthString(40);
    const std::string value = input.ConsumeRandomLengthString(40);
    FuzzSetValue(input.ConsumeRemainingBytesAsString(), section, key, value);
  }
  return 0;
}
