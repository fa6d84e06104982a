// A deliberately plain reading of INI text by the rules the engine follows,
// line by line with no index: the oracle the fuzz targets compare against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz_support {

// One line of a file: its bytes and the break that ends it ("" for a last
// line without one).
struct Line {
  std::string content;
  std::string lineBreak;
  bool operator==(const Line&) const = default;
};

// Splits at CRLF, LF or a lone CR.
std::vector<Line> SplitLines(std::string_view text);

std::string_view TrimBlanks(std::string_view s);
bool EqualFolded(std::string_view a, std::string_view b);
// What a reader makes of a written value: blanks trimmed, one outer pair of
// matching quotes removed.
std::string_view ReadBackValue(std::string_view value);

struct ReferenceSection {
  std::string name;
  std::size_t headerLine;  // index into the file's lines
  // First occurrence of each key name, in file order.
  std::vector<std::pair<std::string, std::string>> keys;
};

struct ReferenceIni {
  std::vector<Line> lines;
  // First occurrence of each section name, in file order.
  std::vector<ReferenceSection> sections;

  const ReferenceSection* FindSection(std::string_view name) const;
  std::optional<std::string> Find(std::string_view section,
                                  std::string_view key) const;
};

ReferenceIni ReadReference(std::string_view text);

// GetPrivateProfileIntA's reading of a value, computed in 64 bits and
// reduced to 32.
int ReferenceInt(std::string_view value, int def);

// Aborts with a description when `condition` is false; the fuzzer reports
// the input.
void Require(bool condition, const char* what);

}  // namespace fuzz_support
