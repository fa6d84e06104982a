// A JSON writer for the command line's reports: no parsing, no pretty
// printing, members in the order they are added.
#include "cli/json.h"

#include <cstdio>

namespace cli {
namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
  // Casts each byte to unsigned so the range tests below hold whether char is signed or not;
  // `text` must not be empty, which JsonString ensures by calling only while text remains.
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(0);
  std::size_t length;
  unsigned minimum;
  unsigned value;
  if (lead < 0x80) return 1;
  // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and leads above 0xF4 only values
  // past U+10FFFF, so they fall to the final else. Example: "é" is C3 A9; value starts at 0x03 and
  // becomes (0x03 << 6) | 0x29 = 0xE9, at least 0x80, so the length is 2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, value = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is not valid, so its lead byte is escaped alone.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
  if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) ||
      value > 0x10FFFF)
    return 0;
  return length;
}

void AppendEscape(std::string& out, unsigned code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code);
  out += escape;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text[0]);
    const std::size_t length = Utf8Length(text);
    // Only one byte is consumed, so the byte after it is tried again as a lead of its own.
    if (length == 0) {
      AppendEscape(out, c);
      text.remove_prefix(1);
      continue;
    }
    if (length == 1) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          // DEL is escaped along with the controls below 0x20 that have no short escape above.
          if (c < 0x20 || c == 0x7F)
            AppendEscape(out, c);
          else
            out += static_cast<char>(c);
      }
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out + "\"";
}

std::string JsonArray(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    // Values are joined as given: each must already be valid JSON.
    out += values[i];
  }
  return out + "]";
}

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::vector<std::string> values;
  values.reserve(texts.size());
  for (const std::string& text : texts) values.push_back(JsonString(text));
  return JsonArray(values);
}

JsonObject& JsonObject::Member(std::string_view key, std::string_view json) {
  // `text_` starts as "{", so a size over one means a member is already there and a comma must
  // come before the next.
  if (text_.size() > 1) text_ += ',';
  text_ += JsonString(key);
  text_ += ':';
  text_ += json;
  return *this;
}

JsonObject& JsonObject::String(std::string_view key, std::string_view value) {
  return Member(key, JsonString(value));
}

JsonObject& JsonObject::Int(std::string_view key, std::int64_t value) {
  return Member(key, std::to_string(value));
}

JsonObject& JsonObject::Bool(std::string_view key, bool value) {
  return Member(key, value ? "true" : "false");
}

JsonObject& JsonObject::Null(std::string_view key) {
  return Member(key, "null");
}

JsonObject& JsonObject::StringOrNull(std::string_view key,
                                     std::string_view value) {
  return value.empty() ? Null(key) : String(key, value);
}

JsonObject& JsonObject::Value(std::string_view key, std::string_view json) {
  return Member(key, json);
}

}  // namespace cli
