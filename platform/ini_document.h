// Our INI engine: one file's text, parsed once into an index of sections and
// keys, read as Windows reads profiles and edited line by line so that every
// byte a write does not concern stays as it was. No I/O here.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniDocument {
 public:
  // How a document finds a key. kIndexed: every key of every section goes
  // into a hash table as the text is parsed, for a file read key by key and
  // edited (the state file). kScanned: only the sections go into the table,
  // and a lookup reads its section's lines, for a large file read once for
  // a few keys of each section (a mission) or one edited a section at a
  // time. Both read the same values; a key edit indexes the keys first.
  enum class Keys { kIndexed, kScanned };
  explicit IniDocument(std::string text = {}, Keys keys = Keys::kIndexed);

  const std::string& text() const { return text_; }

  // The value of the first matching key of the first matching section,
  // trimmed and with one outer pair of quotes removed; nullopt when the
  // section or the key is missing. "key=" gives "". Names are trimmed of
  // blanks and compared ignoring ASCII case, here and in the edits.
  std::optional<std::string_view> Find(std::string_view section,
                                       std::string_view key) const;
  // Find for each of `keys` in `section`, into the `values` of the same
  // positions (as many as `keys`): a scanned document reads the section's
  // lines once for them all.
  void FindEach(std::string_view section,
                std::span<const std::string_view> keys,
                std::span<std::optional<std::string_view>> values) const;
  // Find on `text` itself, without parsing it into a document: one pass
  // that stops at the key, for a file read for one value.
  static std::optional<std::string_view> FindIn(std::string_view text,
                                                std::string_view section,
                                                std::string_view key);
  // The lines of the first matching section, keys and comments alike: the
  // text after its header line up to the blank lines before the next header
  // (or the end), as ReplaceSection would replace it; nullopt when the
  // section is missing.
  std::optional<std::string_view> SectionText(std::string_view section) const;

  // Edits; false (and no change) when a name, value or line holds a line
  // break, or would not read back as written: a key holding "=" or starting
  // with "[" or ";", a section holding "]", a section line starting with "[".
  bool SetValue(std::string_view section, std::string_view key,
                std::string_view value);
  // `lines` replace the section's lines; a missing section is added.
  bool ReplaceSection(std::string_view section,
                      const std::vector<std::string_view>& lines);
  // ReplaceSection on `text`, for a caller that wants only the text back:
  // the result is not parsed again. nullopt where ReplaceSection refuses.
  static std::optional<std::string> WithSectionReplaced(
      std::string text, std::string_view section,
      const std::vector<std::string_view>& lines);

 private:
  // The index holds offsets into text_, never pointers, so a copied or moved
  // document stays valid without rebuilding it.
  struct Section {
    std::size_t hash;  // of the case-folded name
    std::size_t nameBegin, nameSize;
    std::size_t bodyBegin;   // just past the header line's break
    std::size_t keysEnd;     // past the last key line; bodyBegin when none
    std::size_t contentEnd;  // where the blank lines before the next header
                             // (or the end) begin
  };
  struct Key {
    std::size_t hash;     // of the case-folded name and the section
    std::size_t section;  // position in sections_
    std::size_t nameBegin, nameSize;
    std::size_t lineBegin, lineEnd;  // lineEnd: where the break begins
    std::size_t valueBegin, valueSize;
  };

  void Reindex();
  std::size_t SectionSlot(std::string_view name, std::size_t hash) const;
  std::size_t KeySlot(std::size_t section, std::string_view name,
                      std::size_t hash) const;
  const Section* FindSection(std::string_view name) const;
  const Key* FindKey(std::size_t section, std::string_view name) const;
  // Find's reading of a scanned document: `section`'s lines, read once for
  // every key of `keys`, each found one's value into `values` (nullopt on
  // entry) at its position.
  void ScanSection(const Section& section,
                   std::span<const std::string_view> keys,
                   std::span<std::optional<std::string_view>> values) const;
  std::string_view LineBreak() const;
  // ReplaceSection; without `reindex` the index is left stale, for a
  // document about to be dropped.
  bool Replace(std::string_view section,
               const std::vector<std::string_view>& lines, bool reindex);
  void SpliceLines(std::size_t begin, std::size_t end,
                   const std::vector<std::string_view>& lines,
                   bool reindex = true);

  std::string text_;
  bool keysIndexed_ = true;
  // The first section of each name and the first key of each name in it,
  // found through hash tables of positions in these vectors (open
  // addressing: a slot holds position + 1, 0 when free).
  std::vector<Section> sections_;
  std::vector<Key> keys_;
  std::vector<std::size_t> sectionSlots_;
  std::vector<std::size_t> keySlots_;
};

// GetPrivateProfileIntA's reading of a value: blanks, a sign, the leading
// decimal digits, 32-bit wrap; `def` when the value is empty.
int ParseProfileInt(std::string_view value, int def);

}  // namespace platform
