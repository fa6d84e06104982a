// Our INI engine: one file's text, parsed once into an index of sections and
// keys, read as Windows reads profiles and edited line by line so that every
// byte a write does not concern stays as it was. No I/O here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniDocument {
 public:
  explicit IniDocument(std::string text = {});

  const std::string& text() const { return text_; }

  // The value of the first matching key of the first matching section,
  // trimmed and with one outer pair of quotes removed; nullopt when the
  // section or the key is missing. "key=" gives "".
  std::optional<std::string_view> Find(std::string_view section,
                                       std::string_view key) const;

  // Edits; false (and no change) when a name or value holds a line break.
  bool SetValue(std::string_view section, std::string_view key,
                std::string_view value);
  // `lines` replace the section's lines; a missing section is added.
  bool ReplaceSection(std::string_view section,
                      const std::vector<std::string_view>& lines);

 private:
  struct Impl;
  std::string text_;
  // index members are the engine's own business
};

// GetPrivateProfileIntA's reading of a value: blanks, a sign, the leading
// decimal digits, 32-bit wrap; `def` when the value is empty.
int ParseProfileInt(std::string_view value, int def);

}  // namespace platform
