// A small, strict JSON reader for the tests of --json: what the program
// prints is parsed back and looked at key by key, never compared whole.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cli_test {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::int64_t number = 0;  // integers only: the program prints no others
  std::string string;       // UTF-8, escapes decoded
  std::vector<JsonValue> array;
  std::map<std::string, JsonValue> object;
  std::vector<std::string> keys;  // the object's keys in their order

  // The member `key` of an object; throws when there is none.
  const JsonValue& operator[](const std::string& key) const;
  // The strings of an array of strings; throws for anything else.
  std::vector<std::string> Strings() const;
};

// Parses `text`, which must hold one JSON value and nothing after it but
// blanks; throws std::runtime_error saying where it is not JSON.
JsonValue ParseJson(const std::string& text);

}  // namespace cli_test
