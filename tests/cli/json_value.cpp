// Recursive descent over RFC 8259, refusing what a lenient reader would
// take: trailing commas, single quotes, raw control characters in strings,
// leading zeros, invalid escapes.
#include "json_value.h"

#include <stdexcept>

namespace cli_test {
namespace {

// Walks the text once with a single cursor, at_, that every method reads and advances; each parse
// error throws std::runtime_error carrying the cursor offset, so the first fault ends the whole
// parse.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  // Parses one value, then allows only whitespace after it, so "1 2" or "{} x" fails with "text
  // after the value".
  JsonValue Document() {
    JsonValue value = Value();
    SkipBlanks();
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  // Marked noreturn so callers can use it to leave any branch, including switch defaults where no
  // value is returned.
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("not JSON at " + std::to_string(at_) + ": " +
                             what);
  }
  // Only the four JSON whitespace characters count; a form feed or vertical tab stays in place and
  // later fails as an unexpected character.
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                  text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  // Skips blanks first so callers need not handle spacing; reaching the end here is an error,
  // never a sentinel character.
  char Peek() {
    SkipBlanks();
    if (at_ == text_.size()) Fail("unexpected end");
    return text_[at_];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++at_;
  }
  // Matches a literal byte by byte from the cursor without skipping blanks, so "tru" fails here;
  // trailing text after a complete word, as in "truex", is rejected by whichever caller looks at
  // the next character.
  void Word(const char* word) {
    for (const char* w = word; *w; ++w, ++at_)
      if (at_ >= text_.size() || text_[at_] != *w)
        Fail(std::string("expected ") + word);
  }

  // Dispatches on the first non-blank character; anything that is not a structure, string or
  // literal goes to Integer, which reports "expected a value" unless it sees a digit or minus.
  JsonValue Value() {
    JsonValue value;
    switch (Peek()) {
      case '{':
        value.kind = JsonValue::Kind::kObject;
        ++at_;
        if (Peek() == '}') {
          ++at_;
          return value;
        }
        for (;;) {
          if (Peek() != '"') Fail("expected a key");
          std::string key = String();
          Expect(':');
          // The duplicate check runs after the colon and before the value is parsed, so
          // {"a":1,"a":2} fails at the second key; keys records first-seen order, which the map
          // alone does not keep.
          if (value.object.count(key)) Fail("key given twice: " + key);
          value.keys.push_back(key);
          value.object[key] = Value();
          // After each member only a comma or the closing brace is accepted; a comma always
          // returns to the key check, which is what rejects {"a":1,}.
          if (Peek() == ',') {
            ++at_;
            continue;
          }
          Expect('}');
          return value;
        }
      case '[':
        value.kind = JsonValue::Kind::kArray;
        ++at_;
        if (Peek() == ']') {
          ++at_;
          return value;
        }
        for (;;) {
          // Same comma rule as objects: [1,] fails because the comma loops back to Value, which
          // passes ']' to Integer.
          value.array.push_back(Value());
          if (Peek() == ',') {
            ++at_;
            continue;
          }
          Expect(']');
          return value;
        }
      case '"':
        value.kind = JsonValue::Kind::kString;
        value.string = String();
        return value;
      case 't':
        Word("true");
        value.kind = JsonValue::Kind::kBool;
        value.boolean = true;
        return value;
      case 'f':
        Word("false");
        value.kind = JsonValue::Kind::kBool;
        return value;
      // null sets nothing, so the result keeps whatever kind a default-constructed JsonValue has.
      case 'n':
        Word("null");
        return value;
      default:
        value.kind = JsonValue::Kind::kNumber;
        value.number = Integer();
        return value;
    }
  }

  // Only integers are accepted, and Peek has already ensured at_ is in range for the sign test.
  // "0" and "-0" pass, "012" fails on the leading zero, and "1.5" or "1e3" fails once the digits
  // are consumed.
  std::int64_t Integer() {
    bool negative = false;
    if (text_[at_] == '-') {
      negative = true;
      ++at_;
    }
    if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9')
      Fail("expected a value");
    if (text_[at_] == '0' && at_ + 1 < text_.size() && text_[at_ + 1] >= '0' &&
        text_[at_ + 1] <= '9')
      Fail("leading zero");
    std::int64_t number = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
      number = number * 10 + (text_[at_++] - '0');
    if (at_ < text_.size() &&
        (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
      Fail("a number that is not an integer");
    return negative ? -number : number;
  }

  // Reads exactly four hex digits of either case, shifting four bits per digit, so "00e9" yields
  // 0xE9; the cursor ends just past the last digit.
  unsigned Hex4() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      if (at_ >= text_.size()) Fail("short \\u escape");
      const char c = text_[at_];
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        code |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        code |= static_cast<unsigned>(c - 'A' + 10);
      else
        Fail("bad \\u escape");
    }
    return code;
  }

  // Encodes one code point as one to four UTF-8 bytes chosen by range; 0xE9 takes the two-byte
  // branch and yields 0xC3 0xA9.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Bytes other than escapes are copied unchanged, so multi-byte UTF-8 in the input passes
  // through; only bytes below 0x20 are refused raw.
  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) Fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return out;
      if (c < 0x20) Fail("raw control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) Fail("unterminated escape");
      switch (text_[at_++]) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = Hex4();
          if (code >= 0xD800 && code <= 0xDBFF) {
            Word("\\u");
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("lone surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            Fail("lone surrogate");
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  // Held by reference, so the string must outlive the Reader; ParseJson keeps both within one
  // expression.
  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

// Both a non-object and a missing key throw, with the key in the message, instead of yielding a
// default value.
const JsonValue& JsonValue::operator[](const std::string& key) const {
  if (kind != Kind::kObject) throw std::runtime_error("not an object: " + key);
  auto it = object.find(key);
  if (it == object.end()) throw std::runtime_error("no key " + key);
  return it->second;
}

// Copies each element's string in array order; one non-string element makes the call throw, and an
// empty array gives an empty vector.
std::vector<std::string> JsonValue::Strings() const {
  if (kind != Kind::kArray) throw std::runtime_error("not an array");
  std::vector<std::string> strings;
  for (const JsonValue& value : array) {
    if (value.kind != Kind::kString)
      throw std::runtime_error("not an array of strings");
    strings.push_back(value.string);
  }
  return strings;
}

// Parses exactly one document from the text, letting any std::runtime_error from the Reader
// propagate.
JsonValue ParseJson(const std::string& text) { return Reader(text).Document(); }

}  // namespace cli_test
