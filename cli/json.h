// The JSON that `--json` prints: objects and arrays built member by member
// into one line of text, strings escaped so that any path stays valid JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// `text` as a JSON string, quotes included. Valid UTF-8 passes as it is;
// control characters, quotes and backslashes are escaped; a byte that is no
// part of valid UTF-8 (a name in a Windows code page) becomes the
// character of the same number, \u00XX, so that nothing is lost or refused.
std::string JsonString(std::string_view text);

// An array of already formed JSON values.
std::string JsonArray(const std::vector<std::string>& values);
// An array of strings.
std::string JsonStrings(const std::vector<std::string>& texts);

class JsonObject {
 public:
  JsonObject& String(std::string_view key, std::string_view value);
  JsonObject& Int(std::string_view key, std::int64_t value);
  JsonObject& Bool(std::string_view key, bool value);
  JsonObject& Null(std::string_view key);
  // A string, or null when `value` is empty.
  JsonObject& StringOrNull(std::string_view key, std::string_view value);
  // An already formed JSON value: an object, an array.
  JsonObject& Value(std::string_view key, std::string_view json);

  std::string text() const { return text_ + "}"; }

 private:
  JsonObject& Member(std::string_view key, std::string_view json);
  std::string text_ = "{";
};

}  // namespace cli
