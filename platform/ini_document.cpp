// Our INI engine: one pass over the text finds every section and key as
// Windows would; edits splice whole lines and parse the result again.
#include "platform/ini_document.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);
constexpr std::size_t kMinSlots = 16;  // a power of two
constexpr std::size_t kLargeText = 64 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
char FoldCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\''))
    return value.substr(1, value.size() - 2);
  return value;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// FNV-1a over the case-folded bytes; a key's section goes into the seed so
// that one table serves the keys of every section. The high half is folded
// into the low bits, which are the ones the tables use.
std::size_t FoldedHash(std::string_view name, std::uint64_t seed) {
  std::uint64_t hash = 14695981039346656037ull ^ (seed * 0x9E3779B97F4A7C15ull);
  for (char c : name) {
    hash ^= static_cast<unsigned char>(FoldCase(c));
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// A slot holds an entry's position + 1 (0 when free) and, where a size_t
// has room, the high half of its hash: a probe passes over other names
// without reading their entries, which in a large file are far apart.
constexpr bool kTaggedSlots = sizeof(std::size_t) >= 8;
constexpr std::size_t kPositionMask =
    kTaggedSlots ? 0xFFFFFFFFu : static_cast<std::size_t>(-1);

std::size_t Tag(std::size_t hash) {
  if constexpr (kTaggedSlots)
    return hash & ~kPositionMask;
  else
    return 0;
}
std::size_t Position(std::size_t slot) { return (slot & kPositionMask) - 1; }
std::size_t MakeSlot(std::size_t hash, std::size_t position) {
  return Tag(hash) | (position + 1);
}

// The tables probe linearly and are never more than half full, so a probe
// ends on the entry sought or on a free slot.
template <typename Matches>
std::size_t Probe(const std::vector<std::size_t>& slots, std::size_t hash,
                  Matches matches) {
  const std::size_t mask = slots.size() - 1;
  const std::size_t tag = Tag(hash);
  std::size_t slot = hash & mask;
  while (slots[slot] != 0 &&
         (Tag(slots[slot]) != tag || !matches(Position(slots[slot]))))
    slot = (slot + 1) & mask;
  return slot;
}

// Puts the last of `entries` into the free `slot` that Probe found, and
// doubles the table when that fills half of it.
template <typename Entry>
void Insert(std::vector<std::size_t>& slots, std::size_t slot,
            const std::vector<Entry>& entries) {
  slots[slot] = MakeSlot(entries.back().hash, entries.size() - 1);
  if (entries.size() * 2 <= slots.size()) return;
  std::vector<std::size_t> grown(slots.size() * 2, 0);
  const std::size_t mask = grown.size() - 1;
  for (std::size_t position = 0; position < entries.size(); ++position) {
    std::size_t free = entries[position].hash & mask;
    while (grown[free] != 0) free = (free + 1) & mask;
    grown[free] = MakeSlot(entries[position].hash, position);
  }
  slots.swap(grown);
}

// The lines of a text in order, each ending where its break begins. A break
// is CRLF, LF or a lone CR. The next CR and the next LF are found with
// memchr and kept until the scan passes them, so a pass reads each byte
// about twice however short or long the lines are.
class Lines {
 public:
  explicit Lines(std::string_view text, std::size_t begin = 0)
      : text_(text), next_(begin), cr_(Find('\r')), lf_(Find('\n')) {}

  // The next line, [lineBegin, lineEnd); false at the end of the text.
  bool Next(std::size_t& lineBegin, std::size_t& lineEnd) {
    if (next_ >= text_.size()) return false;
    lineBegin = next_;
    if (cr_ < next_) cr_ = Find('\r');
    if (lf_ < next_) lf_ = Find('\n');
    lineEnd = std::min(cr_, lf_);
    next_ = lineEnd;
    if (next_ < text_.size())
      next_ += text_[next_] == '\r' && next_ + 1 < text_.size() &&
                       text_[next_ + 1] == '\n'
                   ? 2
                   : 1;
    return true;
  }
  // Where the line after the last one given begins.
  std::size_t next() const { return next_; }

 private:
  std::size_t Find(char c) const {
    if (next_ >= text_.size()) return text_.size();
    const void* at = std::memchr(text_.data() + next_, c, text_.size() - next_);
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) -
                                         text_.data())
              : text_.size();
  }

  std::string_view text_;
  std::size_t next_;
  std::size_t cr_, lf_;  // the next of each at or after next_; size if none
};

// The name of the header `line` (trimmed, starting with "["), trimmed.
std::string_view HeaderName(std::string_view line) {
  const std::string_view rest = line.substr(1);
  return Trim(rest.substr(0, rest.find(']')));
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// A write must not add lines or structure the caller did not ask for, and
// what it writes must read back under the same name.
bool IsWritableSection(std::string_view name) {
  return !HasLineBreak(name) && name.find(']') == std::string_view::npos;
}
bool IsWritableKey(std::string_view name) {
  return !HasLineBreak(name) && name.find('=') == std::string_view::npos &&
         (name.empty() || (name.front() != '[' && name.front() != ';'));
}
bool IsWritableLine(std::string_view line) {
  std::string_view start = Trim(line);
  return !HasLineBreak(line) && (start.empty() || start.front() != '[');
}

// The position of the "=" of `line` (trimmed, not blank, inside a section)
// when it is a key line: comments and lines without "=" are no keys.
std::size_t KeyEquals(std::string_view line) {
  return line.front() == ';' ? std::string_view::npos : line.find('=');
}
std::string_view KeyName(std::string_view line, std::size_t equals) {
  return Trim(line.substr(0, equals));
}
std::string_view KeyValue(std::string_view line, std::size_t equals) {
  return Unquote(Trim(line.substr(equals + 1)));
}

// The value of `line` (as KeyEquals takes it) when it is the key `key`
// (trimmed).
std::optional<std::string_view> ValueIfKey(std::string_view line,
                                           std::string_view key) {
  const std::size_t equals = KeyEquals(line);
  if (equals == std::string_view::npos ||
      !EqualIgnoringCase(KeyName(line, equals), key))
    return std::nullopt;
  return KeyValue(line, equals);
}

}  // namespace

IniDocument::IniDocument(std::string text, Keys keys)
    : text_(std::move(text)), keysIndexed_(keys == Keys::kIndexed) {
  Reindex();
}

void IniDocument::Reindex() {
  sections_.clear();
  keys_.clear();
  const std::string_view text = text_;
  // A large file (a mission of tens of thousands of keys) gets room for
  // every line up front, where growing would move its index a dozen times;
  // a profile grows faster than it could be counted. Files broken by lone
  // CRs are undercounted, which only costs those moves.
  // Without a key index the sections' tables grow as they fill, which costs
  // less than counting.
  std::size_t lines = 0, headers = 0;
  if (text.size() >= kLargeText && keysIndexed_) {
    lines =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    headers = std::min(lines, static_cast<std::size_t>(
                                  std::count(text.begin(), text.end(), '[')));
    keys_.reserve(lines);
    sections_.reserve(headers);
  }
  // An edit changes few names, so the tables keep their size.
  sectionSlots_.assign(
      std::max({kMinSlots, sectionSlots_.size(), std::bit_ceil(2 * headers)}),
      0);
  if (keysIndexed_)
    keySlots_.assign(
        std::max({kMinSlots, keySlots_.size(), std::bit_ceil(2 * lines)}), 0);
  else
    keySlots_ = {};
  std::size_t current = kNoSection;  // before any header, or in a repeat
  Lines scan(text);
  std::size_t lineBegin = 0, lineEnd = 0;
  while (scan.Next(lineBegin, lineEnd)) {
    const std::size_t next = scan.next();
    const std::string_view line =
        Trim(text.substr(lineBegin, lineEnd - lineBegin));
    if (line.empty()) continue;

    if (line.front() == '[') {
      const std::string_view name = HeaderName(line);
      const std::size_t hash = FoldedHash(name, 0);
      const std::size_t slot = SectionSlot(name, hash);
      current = kNoSection;
      if (sectionSlots_[slot] == 0) {
        current = sections_.size();
        const std::size_t nameBegin = name.data() - text.data();
        sections_.push_back({hash, nameBegin, name.size(), next, next, next});
        Insert(sectionSlots_, slot, sections_);
      }
      continue;
    }
    if (current == kNoSection) continue;
    Section& section = sections_[current];
    section.contentEnd = next;
    const std::size_t equals = KeyEquals(line);
    if (equals == std::string_view::npos) continue;
    section.keysEnd = next;
    if (!keysIndexed_) continue;
    const std::string_view name = KeyName(line, equals);
    const std::size_t hash = FoldedHash(name, current + 1);
    const std::size_t slot = KeySlot(current, name, hash);
    if (keySlots_[slot] != 0) continue;
    const std::string_view value = KeyValue(line, equals);
    keys_.push_back(
        {hash, current, static_cast<std::size_t>(name.data() - text.data()),
         name.size(), lineBegin, lineEnd,
         static_cast<std::size_t>(value.data() - text.data()), value.size()});
    Insert(keySlots_, slot, keys_);
  }
}

std::size_t IniDocument::SectionSlot(std::string_view name,
                                     std::size_t hash) const {
  const std::string_view text = text_;
  return Probe(sectionSlots_, hash, [&](std::size_t position) {
    const Section& section = sections_[position];
    return section.hash == hash &&
           EqualIgnoringCase(text.substr(section.nameBegin, section.nameSize),
                             name);
  });
}

std::size_t IniDocument::KeySlot(std::size_t section, std::string_view name,
                                 std::size_t hash) const {
  const std::string_view text = text_;
  return Probe(keySlots_, hash, [&](std::size_t position) {
    const Key& key = keys_[position];
    return key.hash == hash && key.section == section &&
           EqualIgnoringCase(text.substr(key.nameBegin, key.nameSize), name);
  });
}

const IniDocument::Section* IniDocument::FindSection(
    std::string_view name) const {
  const std::size_t slot = SectionSlot(name, FoldedHash(name, 0));
  return sectionSlots_[slot] != 0 ? &sections_[Position(sectionSlots_[slot])]
                                  : nullptr;
}

const IniDocument::Key* IniDocument::FindKey(std::size_t section,
                                             std::string_view name) const {
  const std::size_t slot =
      KeySlot(section, name, FoldedHash(name, section + 1));
  return keySlots_[slot] != 0 ? &keys_[Position(keySlots_[slot])] : nullptr;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
  const Section* found = FindSection(Trim(section));
  if (!found) return std::nullopt;
  if (!keysIndexed_) {
    std::optional<std::string_view> value;
    ScanSection(*found, {&key, 1}, {&value, 1});
    return value;
  }
  const Key* entry = FindKey(found - sections_.data(), Trim(key));
  if (!entry) return std::nullopt;
  return std::string_view(text_).substr(entry->valueBegin, entry->valueSize);
}

void IniDocument::FindEach(
    std::string_view section, std::span<const std::string_view> keys,
    std::span<std::optional<std::string_view>> values) const {
  std::fill(values.begin(), values.end(), std::nullopt);
  if (keysIndexed_) {
    for (std::size_t k = 0; k < keys.size(); ++k)
      values[k] = Find(section, keys[k]);
    return;
  }
  if (const Section* found = FindSection(Trim(section)))
    ScanSection(*found, keys, values);
}

void IniDocument::ScanSection(
    const Section& section, std::span<const std::string_view> keys,
    std::span<std::optional<std::string_view>> values) const {
  const std::string_view text = text_;
  std::size_t missing = keys.size();
  // Bounded by the section, up to the blank lines before the next header:
  // the search for a break reads no further.
  Lines body(text.substr(0, section.contentEnd), section.bodyBegin);
  std::size_t lineBegin = 0, lineEnd = 0;
  while (missing > 0 && body.Next(lineBegin, lineEnd)) {
    const std::string_view line =
        Trim(text.substr(lineBegin, lineEnd - lineBegin));
    if (line.empty()) continue;
    const std::size_t equals = KeyEquals(line);
    if (equals == std::string_view::npos) continue;
    const std::string_view name = KeyName(line, equals);
    // The first line of a key holds its value.
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (values[k] || !EqualIgnoringCase(name, Trim(keys[k]))) continue;
      values[k] = KeyValue(line, equals);
      --missing;
    }
  }
}

std::optional<std::string_view> IniDocument::FindIn(std::string_view text,
                                                    std::string_view section,
                                                    std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  bool inSection = false;
  Lines lines(text);
  std::size_t lineBegin = 0, lineEnd = 0;
  while (lines.Next(lineBegin, lineEnd)) {
    const std::string_view line =
        Trim(text.substr(lineBegin, lineEnd - lineBegin));
    if (line.empty()) continue;
    if (line.front() == '[') {
      // Past the first section of that name: a repeat of it adds nothing.
      if (inSection) return std::nullopt;
      inSection = EqualIgnoringCase(HeaderName(line), section);
      continue;
    }
    if (!inSection) continue;
    if (auto value = ValueIfKey(line, key)) return value;
  }
  return std::nullopt;
}

std::optional<std::string_view> IniDocument::SectionText(
    std::string_view section) const {
  const Section* found = FindSection(Trim(section));
  if (!found) return std::nullopt;
  return std::string_view(text_).substr(found->bodyBegin,
                                        found->contentEnd - found->bodyBegin);
}

// The break the file's first line ends with; the game's own files use CRLF.
std::string_view IniDocument::LineBreak() const {
  const std::size_t at = text_.find_first_of("\r\n");
  if (at == std::string::npos) return "\r\n";
  if (text_[at] == '\n') return "\n";
  return at + 1 < text_.size() && text_[at + 1] == '\n' ? "\r\n" : "\r";
}

// Replaces text_[begin, end), which starts and ends at line boundaries, with
// `lines`, each ended by the file's break. The lines may be views into text_.
void IniDocument::SpliceLines(std::size_t begin, std::size_t end,
                              const std::vector<std::string_view>& lines,
                              bool reindex) {
  const std::string_view lineBreak = LineBreak();
  const bool afterLoneCr = begin > 0 && text_[begin - 1] == '\r';
  std::string middle;
  if (!lines.empty() && begin > 0 && !IsBreak(text_[begin - 1]))
    middle += lineBreak;  // the file's last line had no break of its own
  for (std::string_view line : lines) {
    middle += line;
    middle += lineBreak;
  }
  // A lone CR meeting an LF would fuse two line endings into one CRLF and
  // lose a line. In files that mix breaks, the joint becomes CR, CRLF.
  if (afterLoneCr && !middle.empty() && middle.front() == '\n')
    middle.insert(0, 1, '\r');
  if (end < text_.size() && text_[end] == '\n') {
    if (!middle.empty() && middle.back() == '\r')
      middle += '\n';
    else if (middle.empty() && afterLoneCr)
      middle = "\r";
  }
  text_.replace(begin, end - begin, middle);
  if (reindex) Reindex();
}

bool IniDocument::SetValue(std::string_view section, std::string_view key,
                           std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (!IsWritableSection(section) || !IsWritableKey(key) || HasLineBreak(value))
    return false;
  if (!keysIndexed_) {
    keysIndexed_ = true;
    Reindex();
  }
  std::string keyLine(key);
  keyLine += '=';
  keyLine += value;

  const Section* found = FindSection(section);
  if (!found) {
    const std::string header = "[" + std::string(section) + "]";
    SpliceLines(text_.size(), text_.size(), {header, keyLine});
    return true;
  }
  if (const Key* existing = FindKey(found - sections_.data(), key)) {
    std::string line = text_.substr(existing->nameBegin, existing->nameSize);
    line += '=';
    line += value;
    text_.replace(existing->lineBegin, existing->lineEnd - existing->lineBegin,
                  line);
    Reindex();
    return true;
  }
  // A key added between whole lines, the usual write (the state file gains
  // one per stripped profile), moves the index along instead of rebuilding
  // it, so a file written key by key is not parsed again at every key.
  // Anything unusual at the joint goes through SpliceLines.
  const std::size_t at = found->keysEnd;
  const std::string_view lineBreak = LineBreak();
  if (at == 0 || text_[at - 1] != '\n' ||
      (at < text_.size() && text_[at] == '\n' && lineBreak.back() != '\n')) {
    SpliceLines(at, at, {keyLine});
    return true;
  }
  const std::size_t sectionIndex = found - sections_.data();
  const std::size_t hash = FoldedHash(key, sectionIndex + 1);
  const std::size_t slot = KeySlot(sectionIndex, key, hash);
  keyLine += lineBreak;
  const std::size_t length = keyLine.size();
  try {
    // Room for the key before the text changes, so that nothing after
    // can fail; grown by half again, not by one, so that a file written
    // key by key does not copy its index at every key.
    if (keys_.size() == keys_.capacity())
      keys_.reserve(keys_.size() + keys_.size() / 2 + 16);
    // Appended at the end of the text (the state file's last section),
    // the key moves nothing.
    const bool atEnd = at == text_.size();
    text_.insert(at, keyLine);
    auto shift = [&](std::size_t& offset) {
      if (offset > at) offset += length;
    };
    if (!atEnd) {
      for (Section& s : sections_) {
        shift(s.nameBegin);
        shift(s.bodyBegin);
        shift(s.keysEnd);
        shift(s.contentEnd);
      }
      for (Key& k : keys_) {
        shift(k.nameBegin);
        shift(k.lineBegin);
        shift(k.lineEnd);
        shift(k.valueBegin);
      }
    }
    Section& added = sections_[sectionIndex];
    if (added.contentEnd == at) added.contentEnd = at + length;
    added.keysEnd = at + length;
    const std::size_t lineEnd = at + length - lineBreak.size();
    const std::string_view stored = Unquote(Trim(std::string_view(text_).substr(
        at + key.size() + 1, lineEnd - at - key.size() - 1)));
    keys_.push_back({hash, sectionIndex, at, key.size(), at, lineEnd,
                     static_cast<std::size_t>(stored.data() - text_.data()),
                     stored.size()});
    Insert(keySlots_, slot, keys_);
  } catch (...) {
    Reindex();
    throw;
  }
  return true;
}

bool IniDocument::ReplaceSection(std::string_view section,
                                 const std::vector<std::string_view>& lines) {
  return Replace(section, lines, true);
}

std::optional<std::string> IniDocument::WithSectionReplaced(
    std::string text, std::string_view section,
    const std::vector<std::string_view>& lines) {
  // Only the section's place is wanted: its keys are not indexed.
  IniDocument document(std::move(text), Keys::kScanned);
  if (!document.Replace(section, lines, false)) return std::nullopt;
  return std::move(document.text_);
}

bool IniDocument::Replace(std::string_view section,
                          const std::vector<std::string_view>& lines,
                          bool reindex) {
  const std::string_view name = Trim(section);
  if (!IsWritableSection(name)) return false;
  for (std::string_view line : lines)
    if (!IsWritableLine(line)) return false;

  if (const Section* found = FindSection(name)) {
    SpliceLines(found->bodyBegin, found->contentEnd, lines, reindex);
    return true;
  }
  const std::string header = "[" + std::string(name) + "]";
  std::vector<std::string_view> added{header};
  added.insert(added.end(), lines.begin(), lines.end());
  SpliceLines(text_.size(), text_.size(), added, reindex);
  return true;
}

int ParseProfileInt(std::string_view value, int def) {
  if (value.empty()) return def;
  std::size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-'))
    negative = value[i++] == '-';
  // Unsigned 32-bit arithmetic wraps the way Windows' conversion does.
  std::uint32_t total = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    total = total * 10u + static_cast<std::uint32_t>(value[i] - '0');
  if (negative) total = 0u - total;
  return static_cast<int>(total);
}

}  // namespace platform
