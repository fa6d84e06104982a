// The plain line-by-line reading of INI text used as the fuzzers' oracle.
#include "fuzz/ini_reference.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz_support {
namespace {

// Lowers only ASCII A to Z; every other byte, including those above 127, compares as it stands.
char Fold(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// A break that ends the text starts no further line, so "a\n" yields one line and "" yields none;
// "a\r\r\nb" yields "a" with CR, "" with CRLF, then "b" with no break.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    Line line{std::string(text.substr(begin, end - begin)), ""};
    if (end < text.size()) {
      bool crlf =
          text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      line.lineBreak = std::string(text.substr(end, crlf ? 2 : 1));
    }
    // Stepping past the whole break, one or two bytes, keeps CRLF from being read as a CR line
    // followed by an empty LF line.
    begin = end + line.lineBreak.size();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::string_view ReadBackValue(std::string_view value) {
  value = TrimBlanks(value);
  // Both ends must hold the same quote: `"x"` reads as x, while `"x'` and a lone `"` stay as
  // written.
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\''))
    value = value.substr(1, value.size() - 2);
  return value;
}

const ReferenceSection* ReferenceIni::FindSection(std::string_view name) const {
  name = TrimBlanks(name);
  for (const auto& section : sections)
    if (EqualFolded(section.name, name)) return &section;
  return nullptr;
}

std::optional<std::string> ReferenceIni::Find(std::string_view section,
                                              std::string_view key) const {
  const ReferenceSection* found = FindSection(section);
  if (!found) return std::nullopt;
  key = TrimBlanks(key);
  for (const auto& [name, value] : found->keys)
    if (EqualFolded(name, key)) return value;
  return std::nullopt;
}

ReferenceIni ReadReference(std::string_view text) {
  ReferenceIni ini;
  ini.lines = SplitLines(text);
  ReferenceSection* current = nullptr;
  for (std::size_t i = 0; i < ini.lines.size(); ++i) {
    std::string_view line = TrimBlanks(ini.lines[i].content);
    if (line.empty()) continue;
    // The name runs from after '[' up to the first ']', or to the line's end when there is none.
    if (line.front() == '[') {
      std::string_view name = line.substr(1);
      name = TrimBlanks(name.substr(0, name.find(']')));
      // A repeated header leaves no current section, so the keys under it are dropped and the
      // first occurrence keeps its keys.
      current = nullptr;
      if (!ini.FindSection(name)) {
        ini.sections.push_back({std::string(name), i, {}});
        current = &ini.sections.back();
      }
      continue;
    }
    // Lines before any header, and comment lines, carry no keys.
    if (!current || line.front() == ';') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view name = TrimBlanks(line.substr(0, equals));
    bool known = false;
    for (const auto& key : current->keys)
      known = known || EqualFolded(key.first, name);
    // Only the first spelling of a key counts; later duplicates in any letter case are ignored.
    if (!known)
      current->keys.emplace_back(name, ReadBackValue(line.substr(equals + 1)));
  }
  return ini;
}

int ReferenceInt(std::string_view value, int def) {
  // Only an empty value gives `def`; blanks alone or a leading non-digit give 0.
  if (value.empty()) return def;
  std::size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-'))
    negative = value[i++] == '-';
  std::uint64_t total = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    total =
        (total * 10 + static_cast<std::uint64_t>(value[i] - '0')) & 0xFFFFFFFFu;
  // Two's complement negation: "-5" gives 0xFFFFFFFB, which reads back as -5.
  if (negative) total = (0x100000000u - total) & 0xFFFFFFFFu;
  return static_cast<int>(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(total)));
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz_support
