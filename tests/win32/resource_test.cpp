// The resources compiled into tolvex.exe against the templates the dialog
// logic and the Linux window share (ui/dialog_template.h): every control's
// kind, id, text, place and styles, the About string, the icon, the version.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/texts.h"
#include "ui/dialog_template.h"
#include "ui/resource_ids.h"

namespace {

// Reads the packed DLGTEMPLATEEX layout that rc and windres write.
class TemplateReader {
 public:
  // The reader only moves forward from data; start_ is kept so that alignment is measured from the
  // resource's first byte rather than from an absolute address.
  explicit TemplateReader(const BYTE* data) : at_(data), start_(data) {}

  // Copies sizeof(T) bytes at the cursor into a T and moves past them; for example, Take<WORD>()
  // followed by Take<DWORD>() consumes 2 and then 4 bytes.
  template <typename T>
  T Take() {
    T value;
    // memcpy lets fields be read from the packed template whatever their alignment in memory.
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  // A name or an ordinal: "#<n>" for an ordinal, "" for none.
  std::string NameOrOrdinal() {
    // The first WORD decides the form: 0 means absent, and 0xFFFF means an ordinal follows in the
    // next WORD (0xFFFF then 0x0080 gives "#128"); any other value is the first character of a
    // NUL-terminated name.
    WORD first = Take<WORD>();
    if (first == 0) return "";
    if (first == 0xFFFF) return "#" + std::to_string(Take<WORD>());
    // The character already read starts the name, and Text() reads the rest up to and including
    // the terminating 0.
    std::string text(1, static_cast<char>(first));
    return text + Text();
  }
  // A NUL-terminated UTF-16 text of ASCII characters.
  std::string Text() {
    // Each UTF-16 unit is narrowed to one char; the terminating 0 unit is consumed but not
    // appended.
    std::string text;
    while (WORD c = Take<WORD>()) text += static_cast<char>(c);
    return text;
  }
  // In the extended template each control item starts on a DWORD boundary counted from the
  // template's start; from offset 42, for example, it moves to 44.
  void AlignToDword() {
    while ((at_ - start_) % 4) ++at_;
  }
  // Used for a control's creation data, whose byte count comes from the WORD just before it.
  void Skip(std::size_t bytes) { at_ += bytes; }

 private:
  const BYTE* at_;
  const BYTE* start_;
};

// One control as recorded in the resource, with its class normalised by ClassName so that rc and
// windres output compare alike.
struct ParsedControl {
  DWORD style, exStyle;
  int id;
  std::string windowClass, text;
  short x, y, width, height;
};

// The dialog header fields the tests compare; pointSize and font are filled only when the style
// has DS_SETFONT.
struct ParsedDialog {
  DWORD style, exStyle;
  short x, y, width, height;
  std::string caption, font;
  WORD pointSize;
  std::vector<ParsedControl> controls;
};

// rc writes the predefined classes as ordinals, windres as names.
std::string ClassName(std::string recorded) {
  // rc records a button's class as the ordinal read here as "#128"; windres records "Button",
  // which upper-casing turns into "BUTTON", so both match the same literal.
  if (recorded == "#128") return "BUTTON";
  if (recorded == "#130") return "STATIC";
  for (char& c : recorded) c = static_cast<char>(std::toupper(c));
  return recorded;
}

// The nullptr module handle means the running test executable; returns nullptr when no resource of
// that type and id exists, and writes its byte size when size is given.
const BYTE* Resource(const char* type, int id, DWORD* size = nullptr) {
  HRSRC found = ::FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
  if (!found) return nullptr;
  if (size) *size = ::SizeofResource(nullptr, found);
  return static_cast<const BYTE*>(
      ::LockResource(::LoadResource(nullptr, found)));
}

ParsedDialog ParseDialog(int id) {
  const BYTE* data = Resource(MAKEINTRESOURCEA(5) /* RT_DIALOG */, id);
  // Throws instead of failing an expectation, since the reader has nothing to parse.
  if (!data) throw std::runtime_error("no dialog " + std::to_string(id));
  TemplateReader in(data);
  ParsedDialog dialog;
  // dlgVer 1 with signature 0xFFFF marks a DLGTEMPLATEEX, and every read below assumes that
  // layout.
  EXPECT_EQ(in.Take<WORD>(), 1);       // dlgVer
  EXPECT_EQ(in.Take<WORD>(), 0xFFFF);  // an extended template
  in.Take<DWORD>();                    // helpID
  dialog.exStyle = in.Take<DWORD>();
  dialog.style = in.Take<DWORD>();
  // The header stores the control count here, before the frame; the loop below reads exactly this
  // many items.
  WORD count = in.Take<WORD>();
  dialog.x = in.Take<short>();
  dialog.y = in.Take<short>();
  dialog.width = in.Take<short>();
  dialog.height = in.Take<short>();
  EXPECT_EQ(in.NameOrOrdinal(), "");  // no menu
  EXPECT_EQ(in.NameOrOrdinal(), "");  // the standard dialog class
  // The caption follows the menu and class fields directly, with no padding.
  dialog.caption = in.Text();
  // The font fields exist only with DS_SETFONT, in this order: point size, weight, italic,
  // charset, then the typeface name.
  if (dialog.style & DS_SETFONT) {
    dialog.pointSize = in.Take<WORD>();
    in.Take<WORD>();  // weight
    in.Take<BYTE>();  // italic
    in.Take<BYTE>();  // charset
    dialog.font = in.Text();
  }
  for (WORD i = 0; i < count; ++i) {
    // Padding left by the header's or the previous item's texts is skipped before each item.
    in.AlignToDword();
    ParsedControl c;
    in.Take<DWORD>();  // helpID
    c.exStyle = in.Take<DWORD>();
    c.style = in.Take<DWORD>();
    c.x = in.Take<short>();
    c.y = in.Take<short>();
    c.width = in.Take<short>();
    c.height = in.Take<short>();
    // The extended item's id is a DWORD; kIdStatic, recorded as all ones, comes back as -1 through
    // the int cast.
    c.id = static_cast<int>(in.Take<DWORD>());
    c.windowClass = ClassName(in.NameOrOrdinal());
    // The text is also a name or an ordinal: an icon control records its icon's resource id as an
    // ordinal, seen here as "#<id>".
    c.text = in.NameOrOrdinal();
    // The WORD gives the creation data's length, zero when there is none, leaving the reader
    // before the next item's padding.
    in.Skip(in.Take<WORD>());  // creation data
    dialog.controls.push_back(c);
  }
  return dialog;
}

// The class, the control's own style and the text or icon each kind has.
void ExpectKind(const ParsedControl& parsed, const ui::ControlTemplate& c) {
  constexpr const char* kButton = "BUTTON";
  constexpr const char* kStatic = "STATIC";
  // BS_TYPEMASK and SS_TYPEMASK keep only the type bits of the style, so flags such as WS_TABSTOP
  // or WS_GROUP do not affect the kind check.
  switch (c.kind) {
    case ui::ControlKind::kDefaultButton:
      EXPECT_EQ(parsed.windowClass, kButton);
      EXPECT_EQ(parsed.style & BS_TYPEMASK, DWORD{BS_DEFPUSHBUTTON});
      break;
    case ui::ControlKind::kButton:
      EXPECT_EQ(parsed.windowClass, kButton);
      EXPECT_EQ(parsed.style & BS_TYPEMASK, DWORD{BS_PUSHBUTTON});
      break;
    case ui::ControlKind::kRadioButton:
      EXPECT_EQ(parsed.windowClass, kButton);
      EXPECT_EQ(parsed.style & BS_TYPEMASK, DWORD{BS_AUTORADIOBUTTON});
      break;
    case ui::ControlKind::kGroupBox:
      EXPECT_EQ(parsed.windowClass, kButton);
      EXPECT_EQ(parsed.style & BS_TYPEMASK, DWORD{BS_GROUPBOX});
      break;
    case ui::ControlKind::kIcon:
      // The shared table names the icon by its resource id.
      EXPECT_EQ(parsed.windowClass, kStatic);
      EXPECT_EQ(parsed.style & SS_TYPEMASK, DWORD{SS_ICON});
      // For an icon, the template's id field holds the icon's resource id, while the control
      // itself carries kIdStatic.
      EXPECT_EQ(parsed.text, "#" + std::to_string(c.id));
      EXPECT_EQ(parsed.id, ui::kIdStatic);
      // Returns early so the shared id and text checks below, which would compare against the icon
      // id and a null text, are skipped.
      return;
    case ui::ControlKind::kText:
      EXPECT_EQ(parsed.windowClass, kStatic);
      EXPECT_EQ(parsed.style & SS_TYPEMASK, DWORD{SS_LEFT});
      break;
  }
  EXPECT_EQ(parsed.id, c.id);
  EXPECT_EQ(parsed.text, c.text);
}

// appWindow tells whether WS_EX_APPWINDOW must be set: true for the main dialog and false for the
// About box in the tests below.
void ExpectDialog(const ui::DialogTemplate& expected, bool appWindow) {
  ParsedDialog dialog = ParseDialog(expected.id);
  EXPECT_EQ(dialog.caption, expected.caption);
  // The font is pinned because DialogUnitsToPixelsX/Y assume the base units of MS Sans Serif 8.
  EXPECT_EQ(dialog.font, "MS Sans Serif");
  EXPECT_EQ(dialog.pointSize, 8);
  EXPECT_EQ(dialog.x, 0);
  EXPECT_EQ(dialog.y, 0);
  EXPECT_EQ(dialog.width, expected.width);
  EXPECT_EQ(dialog.height, expected.height);
  constexpr DWORD kFrame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // All four frame bits must be set, and the next check requires none of the minimise, maximise or
  // resizing bits.
  EXPECT_EQ(dialog.style & kFrame, kFrame);
  EXPECT_EQ(dialog.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
            0u);
  EXPECT_EQ((dialog.exStyle & WS_EX_APPWINDOW) != 0, appWindow);

  // ASSERT ends the test on a count mismatch, since indexing both lists by i would otherwise read
  // past the shorter one.
  ASSERT_EQ(dialog.controls.size(), expected.controls.size());
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const ParsedControl& parsed = dialog.controls[i];
    const ui::ControlTemplate& c = expected.controls[i];
    // Failures name the control by its text, or by "icon" where the template's text is null.
    SCOPED_TRACE("control " + std::to_string(i) + " (" +
                 (c.text ? c.text : "icon") + ")");
    ExpectKind(parsed, c);
    EXPECT_EQ(parsed.x, c.x);
    EXPECT_EQ(parsed.y, c.y);
    EXPECT_EQ(parsed.width, c.width);
    EXPECT_EQ(parsed.height, c.height);
    EXPECT_EQ((parsed.style & WS_TABSTOP) != 0, c.tabStop);
    EXPECT_EQ(parsed.style & (WS_CHILD | WS_VISIBLE),
              DWORD{WS_CHILD | WS_VISIBLE});
  }
}

TEST(ResourceTest, MainDialogTemplateIsTheSharedOne) {
  ExpectDialog(ui::kMainDialog, true);
  // One group: no control starts another.
  for (const ParsedControl& c : ParseDialog(IDD_MAIN).controls)
    EXPECT_EQ(c.style & WS_GROUP, 0u) << c.text;
}

TEST(ResourceTest, AboutBoxTemplateIsTheSharedOne) {
  ExpectDialog(ui::kAboutDialog, false);
}

TEST(ResourceTest, AboutMenuTextComesFromTheStringTable) {
  // LoadStringA returns the number of characters copied, 0 when IDS_ABOUTBOX is absent, so the
  // ASSERT fails before the comparison.
  char text[64] = {};
  ASSERT_GT(::LoadStringA(::GetModuleHandleA(nullptr), IDS_ABOUTBOX, text,
                          sizeof text),
            0);
  EXPECT_STREQ(text, app_text::kAboutMenuItem);
}

TEST(ResourceTest, IconHasA32AndA16PixelImageIn16Colours) {
  const BYTE* group =
      Resource(MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, IDR_MAINFRAME);
  ASSERT_NE(group, nullptr);
  TemplateReader in(group);
  // A group icon directory starts with reserved 0, type 1 for icons, and the entry count; each
  // entry ends with the WORD id of the RT_ICON resource that holds its image.
  EXPECT_EQ(in.Take<WORD>(), 0);  // reserved
  EXPECT_EQ(in.Take<WORD>(), 1);  // icons
  WORD count = in.Take<WORD>();
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    BYTE width = in.Take<BYTE>(), height = in.Take<BYTE>();
    BYTE colours = in.Take<BYTE>();
    in.Take<BYTE>();
    in.Take<WORD>();  // planes
    WORD bits = in.Take<WORD>();
    in.Take<DWORD>();  // bytes
    WORD id = in.Take<WORD>();
    SCOPED_TRACE(width);
    EXPECT_EQ(width, height);
    EXPECT_EQ(colours, 16);
    EXPECT_EQ(bits, 4);
    // The image itself is a 4-bit DIB of that size (twice the height: the
    // colours, then the transparency mask).
    const BYTE* image = Resource(MAKEINTRESOURCEA(3) /* RT_ICON */, id);
    ASSERT_NE(image, nullptr);
    BITMAPINFOHEADER header;
    std::memcpy(&header, image, sizeof header);
    EXPECT_EQ(header.biWidth, width);
    EXPECT_EQ(header.biHeight, 2 * height);
    EXPECT_EQ(header.biBitCount, 4);
    sizes.push_back(width);
  }
  // Order matters: the directory must list the 32-pixel image first and the 16-pixel image second.
  EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
}

// The version is the project's, as --version prints it (TOLVEX_VERSION,
// from CMakeLists.txt), in numbers and in text.
TEST(ResourceTest, VersionIsTheProjectsAndTheManifestAsksForNoElevation) {
  char path[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameA(nullptr, path, sizeof path), 0u);
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(::GetFileVersionInfoA(path, 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueA(info.data(), "\\",
                               reinterpret_cast<void**>(&fixed), &length));
  auto dotted = [](DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) +
           "." + std::to_string(HIWORD(low)) + "." +
           std::to_string(LOWORD(low));
  };
  EXPECT_EQ(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS),
            TOLVEX_VERSION);
  EXPECT_EQ(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
            TOLVEX_VERSION);

  // The text spells it "1, 2, 0, 1".
  std::string versionText;
  for (char c : std::string(TOLVEX_VERSION))
    versionText += c == '.' ? ", " : std::string(1, c);
  for (const char* name : {"FileVersion", "ProductVersion"}) {
    char* value = nullptr;
    UINT valueLength = 0;
    // Both strings are read from the StringFileInfo block named in the key; if that block is
    // missing, VerQueryValueA fails and the ASSERT reports which name was asked for.
    std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    ASSERT_TRUE(::VerQueryValueA(info.data(), key.c_str(),
                                 reinterpret_cast<void**>(&value),
                                 &valueLength))
        << name;
    EXPECT_EQ(std::string(value), versionText) << name;
  }

  DWORD manifestSize = 0;
  const BYTE* manifest =
      Resource(MAKEINTRESOURCEA(24) /* RT_MANIFEST */, 1, &manifestSize);
  ASSERT_NE(manifest, nullptr);
  // The manifest is taken as exactly manifestSize bytes, because resource data need not end with a
  // NUL.
  std::string text(reinterpret_cast<const char*>(manifest), manifestSize);
  // asInvoker runs the program without asking for elevation; the second search requires the
  // common-controls dependency to be declared.
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
}

}  // namespace
