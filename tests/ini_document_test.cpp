// The INI engine: reads as Windows reads profiles, and writes that change
// only the lines they concern, whatever bytes the file holds.
#include "platform/ini_document.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

struct FindCase {
  const char* rule;
  std::string text;
  std::string_view section;
  std::string_view key;
  std::optional<std::string_view> expected;
};

// Each case is read three ways: by a document in its default key mode, by one built with
// Keys::kScanned, and by the static FindIn on the bare text. All three must give the same answer,
// so a rule changed in one reader and not the others fails here.
TEST(IniDocumentTest, FindReadsAsWindowsDoes) {
  // Two cases share the text "[a]\r\n[\r\nk=1". Read together, they show that a bare "[" closes
  // section a and opens a section named "". So k belongs to "" and not to a.
  const FindCase cases[] = {
      {"CRLF breaks", "[a]\r\nk=1\r\nj=2\r\n", "a", "j", "2"},
      {"LF breaks", "[a]\nk=1\nj=2\n", "a", "j", "2"},
      {"lone CR breaks", "[a]\rk=1\rj=2\r", "a", "j", "2"},
      {"CR then CRLF are two breaks", "[a]\r\r\nj=2", "a", "j", "2"},
      {"no final break", "[a]\r\nk=1", "a", "k", "1"},
      {"a BOM hides the first header", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k",
       std::nullopt},
      {"a BOM on a line of its own", "\xEF\xBB\xBF\r\n[a]\r\nk=1\r\n", "a", "k",
       "1"},
      {"header trimmed, rest of line ignored",
       " \t[ GUNSTATIONS ] ; guns\r\nk=1", "GUNSTATIONS", "k", "1"},
      {"header name runs to the first ]", "[a]b]\r\nk=1", "a", "k", "1"},
      {"header without ] takes the line", "[a b \r\nk=1", "a b", "k", "1"},
      {"a lone [ ends the section", "[a]\r\n[\r\nk=1", "a", "k", std::nullopt},
      {"a lone [ opens section \"\"", "[a]\r\n[\r\nk=1", "", "k", "1"},
      {"name and value trimmed of spaces and tabs",
       "[a]\r\n \t k \t = \t v w \t \r\n", "a", "k", "v w"},
      {"name ends at the first =", "[a]\r\nk = a=b\r\n", "a", "k", "a=b"},
      {"key= is empty", "[a]\r\nk=\r\n", "a", "k", ""},
      {"a line without = is no key", "[a]\r\nk\r\n", "a", "k", std::nullopt},
      {"an empty name is a key", "[a]\r\n = v\r\n", "a", "", "v"},
      {"no inline comments", "[a]\r\nk=v ; note\r\n", "a", "k", "v ; note"},
      {"NUL bytes are ordinary bytes", "[a]\0x\r\nk=1\0 2\r\n"s, "a", "k",
       "1\0 2"sv},
      {"double quotes removed after trimming", "[a]\r\nk = \"v w\" \r\n", "a",
       "k", "v w"},
      {"single quotes removed", "[a]\r\nk='v'\r\n", "a", "k", "v"},
      {"blanks inside quotes stay", "[a]\r\nk=\" v \"\r\n", "a", "k", " v "},
      {"only the outer pair goes", "[a]\r\nk=\"a\"b\"\r\n", "a", "k", "a\"b"},
      {"empty quotes", "[a]\r\nk=\"\"\r\n", "a", "k", ""},
      {"unmatched quotes stay", "[a]\r\nk=\"v'\r\n", "a", "k", "\"v'"},
      {"quote on the left only", "[a]\r\nk=\"v\r\n", "a", "k", "\"v"},
      {"quote on the right only", "[a]\r\nk=v'\r\n", "a", "k", "v'"},
      {"a lone quote stays", "[a]\r\nk=\"\r\n", "a", "k", "\""},
      {"; starts a comment", "[a]\r\n;k=1\r\n", "a", ";k", std::nullopt},
      {"; after blanks starts a comment", "[a]\r\n \t; k=1\r\n", "a", "; k",
       std::nullopt},
      {"# is no comment", "[a]\r\n#k=1\r\n", "a", "#k", "1"},
      {"lines before the first header", "k=1\r\n[a]\r\n", "a", "k",
       std::nullopt},
      {"names ignore case", "[Main]\r\nLast_Save=4", "MAIN", "LAST_SAVE", "4"},
      {"first matching key wins", "[a]\r\nk=1\r\nK=2\r\n", "a", "k", "1"},
      {"first matching section wins", "[a]\r\nk=1\r\n[A]\r\nk=2\r\n", "a", "k",
       "1"},
      {"a key only in a repeated section", "[a]\r\nk=1\r\n[A]\r\nj=3\r\n", "a",
       "j", std::nullopt},
      {"missing section", "[a]\r\nk=1", "b", "k", std::nullopt},
      {"a section after another", "[b]\r\nk=0\r\n[a]\r\nk=1", "a", "k", "1"},
      {"names asked for are trimmed", "[a]\r\nk=1", " a\t", " k ", "1"},
      {"empty document", "", "a", "k", std::nullopt},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.rule);
    // A default-constructed document and a kScanned one must agree on every case. The default may
    // index keys while kScanned searches the section, so this pins the two strategies to one
    // reading.
    EXPECT_EQ(IniDocument(c.text).Find(c.section, c.key), c.expected);
    EXPECT_EQ(
        IniDocument(c.text, IniDocument::Keys::kScanned).Find(c.section, c.key),
        c.expected);
    // The search without a document reads the same.
    EXPECT_EQ(IniDocument::FindIn(c.text, c.section, c.key), c.expected);
  }
}

// ParseProfileInt returns the default only when the value is empty. A value of " " or "abc" yields
// 0, because some text was present but no digits were.
TEST(IniDocumentTest, ParseProfileIntReadsAsWindowsDoes) {
  const struct {
    std::string_view value;
    // The large cases wrap modulo 2^32. For 99999999999, subtracting 23 × 4294967296 leaves
    // 1215752191. For -4294967295, the text 4294967295 is -1 as an int, and negating it gives 1.
    int expected;  // with 7 as the default
  } cases[] = {
      {"", 7},
      {"42", 42},
      {" \t42", 42},
      {"-42", -42},
      {"+42", 42},
      {"12abc", 12},
      {"12 34", 12},
      {"abc", 0},
      {"-", 0},
      {" ", 0},
      {"- 5", 0},
      {"0x10", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MIN},
      {"-2147483648", INT_MIN},
      {"4294967295", -1},
      {"4294967296", 0},
      {"-4294967295", 1},
      {"99999999999", 1215752191},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The value passes through SCOPED_TRACE, so a failure names the exact text that parsed
    // wrongly.
    EXPECT_EQ(ParseProfileInt(c.value, 7), c.expected);
  }
}

// The expected text is the whole document after the write, so a case checks every byte and not
// just the line that changed.
struct SetCase {
  const char* rule;
  std::string text;
  std::string_view section;
  std::string_view key;
  std::string_view value;
  std::optional<std::string> expected;  // nullopt: refused
};

TEST(IniDocumentTest, SetValueChangesOnlyItsLine) {
  // Refusal cases share this text. Their expectation falls back to c.text, so a refused write must
  // leave the bytes exactly as they were.
  const std::string two = "[a]\r\nk=1\r\n";
  const SetCase cases[] = {
      {"empty document", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"replaced with the file's spelling", "[a]\r\n  Key = old ; c\r\nz=0\r\n",
       "a", "KEY", "new", "[a]\r\nKey=new\r\nz=0\r\n"},
      {"every other byte stays", "; top\n[a]\n\n k=1\n\n[b]\nk=2\n", "a", "k",
       "3", "; top\n[a]\n\nk=3\n\n[b]\nk=2\n"},
      {"replaced on a last line without break", "[a]\r\nk=1", "a", "k", "2",
       "[a]\r\nk=2"},
      {"first key of the first section", "[a]\nk=1\nK=2\n[A]\nk=3\n", "a", "k",
       "9", "[a]\nk=9\nK=2\n[A]\nk=3\n"},
      {"a key of a repeated section is added to the first",
       "[a]\nx=1\n[b]\n[A]\nk=1\n", "a", "k", "2",
       "[a]\nx=1\nk=2\n[b]\n[A]\nk=1\n"},
      {"added after the last key line", "[a]\r\nk=1\r\n; note\r\n\r\n[b]\r\n",
       "a", "j", "2", "[a]\r\nk=1\r\nj=2\r\n; note\r\n\r\n[b]\r\n"},
      {"a comment is no key: added after the header",
       "[a]\r\n ; k=1\r\n[b]\r\n", "a", "k", "2",
       "[a]\r\nk=2\r\n ; k=1\r\n[b]\r\n"},
      {"header at the end without break", "[a]", "a", "j", "2",
       "[a]\r\nj=2\r\n"},
      {"last key at the end without break", "[a]\nk=1", "a", "j", "2",
       "[a]\nk=1\nj=2\n"},
      {"new section at the end", "[a]\nk=1\n", "b", "j", "2",
       "[a]\nk=1\n[b]\nj=2\n"},
      {"new section after a missing final break", "[a]\r\nk=1", "b", "j", "2",
       "[a]\r\nk=1\r\n[b]\r\nj=2\r\n"},
      {"a file without breaks gets CRLF", "; x", "b", "j", "2",
       "; x\r\n[b]\r\nj=2\r\n"},
      {"lone CR file", "[a]\rk=1\r", "a", "j", "2", "[a]\rk=1\rj=2\r"},
      {"the first line's break is the file's", "[a]\nk=1\r\n", "a", "j", "2",
       "[a]\nk=1\r\nj=2\n"},
      {"a header after a BOM is not found", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a",
       "k", "2", "\xEF\xBB\xBF[a]\r\nk=1\r\n[a]\r\nk=2\r\n"},
      {"names written trimmed", "", " a ", " k\t", "v", "[a]\r\nk=v\r\n"},
      {"empty key name", "[a]\r\n=1\r\n", "a", "", "2", "[a]\r\n=2\r\n"},
      {"empty section name", "[\r\nk=1\r\n", "", "k", "2", "[\r\nk=2\r\n"},
      {"value written as given", two, "a", "j", "\"v", two + "j=\"v\r\n"},
      {"a lone CR never fuses with an LF blank line", "[a]\r[b]\nk=1\n\n[c]\n",
       "b", "j", "2", "[a]\r[b]\nk=1\nj=2\r\n\n[c]\n"},
      {"CR in section", two, "a\r", "k", "2", std::nullopt},
      {"LF in key", two, "a", "k\n", "2", std::nullopt},
      {"CRLF in value", two, "a", "k", "2\r\nx=1", std::nullopt},
      {"= in key", two, "a", "k=x", "2", std::nullopt},
      {"key would be a header", two, "a", "[k", "2", std::nullopt},
      {"key would be a comment", two, "a", " ;k", "2", std::nullopt},
      {"] in section", two, "a]b", "k", "2", std::nullopt},
  };
  // Each case follows the same steps: the return value must match whether an expected text exists,
  // the text must equal that text or the original, and on success the key must read back.
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.rule);
    IniDocument document(c.text);
    EXPECT_EQ(document.SetValue(c.section, c.key, c.value),
              c.expected.has_value());
    EXPECT_EQ(document.text(), c.expected.value_or(c.text));
    if (c.expected) {
      // The read-back must return the value exactly as given. For "\"v", the unmatched quote
      // survives reading, so the written bytes and the read value agree.
      EXPECT_EQ(document.Find(c.section, c.key), c.value);
    }
  }
}

// Unlike SetCase, this case carries whole body lines, so refusal also covers a line that would
// read as a header.
struct ReplaceCase {
  const char* rule;
  std::string text;
  std::string_view section;
  std::vector<std::string_view> lines;
  std::optional<std::string> expected;  // nullopt: refused
};

// ReplaceSection swaps only the first matching section's body. The header line, with any trailing
// comment, is kept, and so are the blank lines that separate it from the next section.
TEST(IniDocumentTest, ReplaceSectionChangesOnlyItsBody) {
  const std::string two = "[a]\r\nk=1\r\n";
  const ReplaceCase cases[] = {
      {"keys and comments go, header and separating blanks stay",
       "[x]\r\n[A] ; guns\r\nk=1\r\n; c\r\n\r\nj=2\r\n\r\n "
       "\t\r\n[b]\r\nk=3\r\n",
       "a",
       {"x=1", "y=2"},
       "[x]\r\n[A] ; guns\r\nx=1\r\ny=2\r\n\r\n \t\r\n[b]\r\nk=3\r\n"},
      {"no lines leave it empty", "[a]\nk=1\n\n[b]\n", "a", {}, "[a]\n\n[b]\n"},
      {"blank lines at the end stay", "[a]\nk=1\n\n", "a", {"x"}, "[a]\nx\n\n"},
      {"last line without break", "[a]\nk=1", "a", {"x=2"}, "[a]\nx=2\n"},
      {"header at the end without break", "[a]", "a", {"x"}, "[a]\r\nx\r\n"},
      {"header at the end, no lines", "[a]", "a", {}, "[a]"},
      {"first matching section only",
       "[a]\nk=1\n[A]\nk=2\n",
       "A",
       {"x"},
       "[a]\nx\n[A]\nk=2\n"},
      {"missing section added at the end",
       "k=0\n[a]\nk=1",
       "b",
       {"x=1", ""},
       "k=0\n[a]\nk=1\n[b]\nx=1\n\n"},
      {"empty document", "", "s", {}, "[s]\r\n"},
      {"a lone CR never fuses with an added LF",
       "[z]\n[a]\rk=1\n[b]\n",
       "a",
       {"", "x"},
       "[z]\n[a]\r\r\nx\n[b]\n"},
      {"a lone CR never fuses with a kept LF",
       "[z]\n[a]\rk=1\n\n[b]\n",
       "a",
       {},
       "[z]\n[a]\r\r\n[b]\n"},
      {"CR in a line", two, "a", {"x=1\r"}, std::nullopt},
      {"a line would be a header", two, "a", {"x=1", " [c]"}, std::nullopt},
      {"LF in section", two, "a\n", {"x=1"}, std::nullopt},
      {"] in section", two, "a]", {"x=1"}, std::nullopt},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.rule);
    IniDocument document(c.text);
    // Both the in-place replacement and the static WithSectionReplaced are checked on each case.
    // The static form returns std::nullopt on refusal, so it is compared with c.expected as is.
    EXPECT_EQ(document.ReplaceSection(c.section, c.lines),
              c.expected.has_value());
    EXPECT_EQ(document.text(), c.expected.value_or(c.text));
    // The text alone, without a document to keep, is the same.
    EXPECT_EQ(IniDocument::WithSectionReplaced(c.text, c.section, c.lines),
              c.expected);
  }
}

// Documents made of the pieces that matter to the rules, in every order:
// whatever the bytes around them, a write reads back and leaves the other
// section's values alone.
TEST(IniDocumentTest, WritesReadBackInAnyDocument) {
  // The pieces cover headers with and without "]", a bare "[", keys with blanks and mixed case,
  // quotes, comment marks, every line break form, NUL and a BOM. Concatenated, they form the edge
  // cases from the tables above in combinations those tables never list.
  const std::string_view pieces[] = {
      "[a]", "[A", "[b]",  "[",    "]",           "k=0", " K = 9 ",
      "=",   ";",  "\"",   "'",    " ",           "\t",  "x",
      "\r",  "\n", "\r\n", "\0"sv, "\xEF\xBB\xBF"};
  // A fixed seed makes every round repeat the same document. A failure traced with PrintToString
  // can therefore be reproduced.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  // Lengths start at zero, so the empty document is among the inputs.
  std::uniform_int_distribution<int> length(0, 14);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    // Each piece is appended whole. A "\r" piece followed by "\n" therefore forms a CRLF, as can
    // happen in a real file.
    for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
    SCOPED_TRACE(testing::PrintToString(text));
    // A document that scans its sections for keys reads what one that
    // indexes them does, before and after a section is replaced, and
    // indexes them for a key edit.
    IniDocument scanned(text, IniDocument::Keys::kScanned);
    IniDocument indexed(text);
    // Reading several keys at once reads each as Find does.
    constexpr std::string_view kKeys[] = {"k", "x", "", "j", " K"};
    // For each section, FindEach on both documents must match indexed.Find key by key, and
    // scanned.Find must match indexed.Find. The section "A " and the key " K" check that names are
    // trimmed and case is ignored on both paths.
    auto expectSameReading = [&] {
      for (std::string_view section : {"a", "b", "", "A "}) {
        // One result array is reused for both documents. Every slot is compared after each call,
        // so a slot left over from the previous document would show up as a mismatch.
        std::optional<std::string_view> each[std::size(kKeys)];
        for (const IniDocument* document : {&scanned, &indexed}) {
          document->FindEach(section, kKeys, each);
          for (std::size_t k = 0; k < std::size(kKeys); ++k)
            ASSERT_EQ(each[k], indexed.Find(section, kKeys[k]))
                << section << " " << kKeys[k];
        }
        for (std::string_view key : kKeys)
          ASSERT_EQ(scanned.Find(section, key), indexed.Find(section, key))
              << section << " " << key;
      }
    };
    expectSameReading();
    // The new body mixes a key, a line "k" without "=" that is no key, and "=6", a key with an
    // empty name. Both documents must produce the same bytes and then the same readings.
    ASSERT_TRUE(scanned.ReplaceSection("b", {"x=5", "k", "=6"}));
    ASSERT_TRUE(indexed.ReplaceSection("b", {"x=5", "k", "=6"}));
    ASSERT_EQ(scanned.text(), indexed.text());
    expectSameReading();
    ASSERT_TRUE(scanned.SetValue("a", "j", "7"));
    ASSERT_TRUE(indexed.SetValue("a", "j", "7"));
    ASSERT_EQ(scanned.text(), indexed.text());
    expectSameReading();

    // A third document starts again from the random text. Its writes must succeed whatever bytes
    // surround them, including a BOM, NULs and lone CRs.
    IniDocument document(text);
    ASSERT_TRUE(document.SetValue("a", "k", "1"));
    ASSERT_TRUE(document.SetValue("b", "j", "2"));
    EXPECT_EQ(document.Find("a", "k"), "1");
    EXPECT_EQ(document.Find("b", "j"), "2");
    // Replacing section a after the SetValue calls checks three things: the old key k disappears
    // with the body, the new keys are found, and section b's value is untouched.
    ASSERT_TRUE(document.ReplaceSection("a", {"x=3", "", "y=4"}));
    EXPECT_EQ(document.Find("a", "x"), "3");
    EXPECT_EQ(document.Find("a", "y"), "4");
    EXPECT_EQ(document.Find("a", "k"), std::nullopt);
    EXPECT_EQ(document.Find("b", "j"), "2");
    // The index after edits agrees with a fresh reading of the bytes.
    IniDocument reread(document.text());
    EXPECT_EQ(reread.Find("a", "y"), "4");
    EXPECT_EQ(reread.Find("b", "j"), "2");
  }
}

// A section's text is exactly what ReplaceSection replaces: taking it out
// of the file is what replacing the section with no lines does.
TEST(IniDocumentTest, SectionTextIsWhatReplaceSectionReplaces) {
  // SectionText returns a view of a section's body, or std::nullopt when the section does not
  // exist. Lines before the first header belong to no section, not even "".
  struct Case {
    const char* rule;
    std::string text;
    std::string_view section;
    std::optional<std::string_view> expected;
  } cases[] = {
      {"keys and comments, not the separating blanks",
       "[a]\r\nk=1\r\n; c\r\n\r\nj=2\r\n\r\n[b]\r\n", "a",
       "k=1\r\n; c\r\n\r\nj=2\r\n"},
      {"header with a comment after it", "[A] ; guns\nx\n", " a ", "x\n"},
      {"the first section of the name", "[a]\nk=1\n[A]\nk=2\n", "A", "k=1\n"},
      {"last line without break", "[a]\nk=1", "a", "k=1"},
      {"empty section", "[a]\n\n[b]\nk=1\n", "a", ""},
      {"header at the end", "[a]", "a", ""},
      {"lines before any header are in no section", "k=1\n[b]\n", "",
       std::nullopt},
      {"missing", "[a]\nk=1\n", "b", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const IniDocument document(c.text);
    EXPECT_EQ(document.SectionText(c.section), c.expected);
    // Cases without a section stop here, since there is no body to compare against a removal.
    if (!c.expected) continue;
    IniDocument emptied(c.text);
    ASSERT_TRUE(emptied.ReplaceSection(c.section, {}));
    std::string expected = c.text;
    // The offset comes from pointer arithmetic. This relies on SectionText returning a view into
    // the same buffer that text() exposes, and on the const document never changing.
    const std::size_t at = static_cast<std::size_t>(
        document.SectionText(c.section)->data() - document.text().data());
    // Erasing that span from the original text must give exactly what ReplaceSection with no lines
    // writes.
    expected.erase(at, c.expected->size());
    EXPECT_EQ(emptied.text(), expected);
  }
}

// After a copy is edited and then moved, each document must read its own value. The copy's edit
// must not reach the original, and the move must carry the edited state.
TEST(IniDocumentTest, CopiesAndMovesKeepTheirIndex) {
  IniDocument original("[a]\nk=1\n");  // short enough to live inline
  // A short std::string may hold its characters inside the object. Positions taken from the
  // original's storage would therefore not carry over to a copy or move, and this test fails if
  // they are kept.
  IniDocument copy = original;
  ASSERT_TRUE(copy.SetValue("a", "k", "2"));
  IniDocument moved = std::move(copy);
  EXPECT_EQ(original.Find("a", "k"), "1");
  EXPECT_EQ(moved.Find("a", "k"), "2");
}

// Thirty thousand sections stress both key modes. A trailing [UNIT.7] repeats a name in different
// case, testing the rule that the first matching section wins.
TEST(IniDocumentTest, ReadsAMissionOfThirtyThousandSections) {
  constexpr int kSections = 30000;
  std::string text;
  for (int i = 0; i < kSections; ++i)
    text += "[Unit." + std::to_string(i) + "]\r\nType=" + std::to_string(i) +
            "\r\n";
  // The duplicate has Type=x and an extra key. Reads of Unit.7 must still return "7" and must not
  // find Extra, because only the first section of a name is searched.
  text += "[UNIT.7]\r\nType=x\r\nExtra=1\r\n";
  for (const auto keys :
       {IniDocument::Keys::kIndexed, IniDocument::Keys::kScanned}) {
    IniDocument document(text, keys);
    for (int i = 0; i < kSections; ++i)
      ASSERT_EQ(document.Find("unit." + std::to_string(i), "TYPE"),
                std::to_string(i));
    EXPECT_EQ(document.Find("Unit.7", "Extra"), std::nullopt);
    // Editing the last section must change only its own value. Its neighbour Unit.29998 keeps its
    // original reading.
    ASSERT_TRUE(document.SetValue("Unit.29999", "Type", "z"));
    EXPECT_EQ(document.Find("Unit.29999", "Type"), "z");
    EXPECT_EQ(document.Find("Unit.29998", "Type"), "29998");
  }
}

// Lines of 2^20 bytes check that no reader limits line length.
TEST(IniDocumentTest, ReadsMegabyteLines) {
  const std::string value(1 << 20, 'v');
  const std::string brackets(1 << 20, '[');
  // The line of brackets is a header without "]". Its name runs to the end of the line: 2^20 − 1
  // brackets once the opening one is taken. The final "j=1" has no line break and is followed by
  // 2^20 NUL bytes.
  IniDocument document("[a]\r\nk=" + value + "\r\n" + brackets + "\r\nj=1" +
                       std::string(1 << 20, '\0'));
  EXPECT_EQ(document.Find("a", "k"), value);
  // j lies in the bracket section, not in a, so reading it from a finds nothing.
  EXPECT_EQ(document.Find("a", "j"), std::nullopt);
  // The value keeps every trailing NUL, since NUL is an ordinary byte and is not trimmed.
  EXPECT_EQ(document.Find(brackets.substr(1), "j"),
            "1" + std::string(1 << 20, '\0'));
}

}  // namespace
}  // namespace platform
