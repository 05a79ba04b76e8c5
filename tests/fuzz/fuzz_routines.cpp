#include "fuzz_routines.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

#include "app/shell/dropped_files.h"
#include "app/shell/files.h"
#include "app/shell/product_settings.h"
#include "app/shell/program_constants.h"
#include "app/shell/settings_file.h"
#include "app/shell/text.h"
#include "fuzz_input.h"
#include "ui/core/component_registry.h"
#include "ui/core/cursor_files.h"
#include "ui/core/ini_document.h"
#include "ui/core/input_helpers.h"
#include "ui/core/large_ini_samples.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/gdip_canvas.h"
#include "ui/drawing/gdip_status.h"
#include "ui/drawing/image_encoding.h"
#include "ui/drawing/image_strip.h"
#include "ui/drawing/memory_stream.h"
#include "ui/drawing/nine_grid.h"
#include "ui/drawing/state_painter.h"
#include "ui/menus_pictures/animation_frames.h"

namespace flat = Gdiplus::DllExports;

namespace fuzz {
namespace {

std::string g_seedFolder;
std::string g_builtinImageFolder;

// ---- Seeds ----

std::vector<ByteSet> FilesIn(const std::string& folder, bool (*wanted)(const std::string& name)) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(ToWide(folder + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(FromWide(entry.cFileName));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  std::sort(names.begin(), names.end());  // the same order everywhere, for the same inputs
  std::vector<ByteSet> files;
  for (const std::string& name : names) {
    if (!wanted(name)) continue;
    if (std::optional<ByteSet> bytes = ReadWholeFile(folder + "\\" + name)) files.push_back(std::move(*bytes));
  }
  return files;
}

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<ByteSet> Joined(std::vector<ByteSet> a, const std::vector<ByteSet>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool IsCursorFile(const std::string& name) { return EndsWith(name, ".cur") || EndsWith(name, ".ani"); }

std::vector<ByteSet> ImageSeeds() {
  return Joined(FilesIn(g_seedFolder, [](const std::string& name) { return !IsCursorFile(name); }),
                FilesIn(g_builtinImageFolder, [](const std::string&) { return true; }));
}

std::vector<ByteSet> CursorSeeds() {
  return Joined(FilesIn(g_seedFolder, [](const std::string& name) { return EndsWith(name, ".cur") || name == "photo24.bmp"; }),
                FilesIn(g_builtinImageFolder, [](const std::string& name) { return EndsWith(name, ".ico"); }));
}

std::vector<ByteSet> CursorFileSeeds() {
  return Joined(FilesIn(g_seedFolder, IsCursorFile),
                FilesIn(g_builtinImageFolder, [](const std::string& name) { return EndsWith(name, ".ico"); }));
}

std::vector<ByteSet> NineGridSeeds() {
  return Joined(FilesIn(g_seedFolder,
                        [](const std::string& name) {
                          return StartsWith(name, "ninegrid") || EndsWith(name, "limit.png") || name == "photo.png" ||
                                 name == "photo32.bmp" || name == "photo.jpg" || name == "photo.tif";
                        }),
                FilesIn(g_builtinImageFolder, [](const std::string& name) { return StartsWith(name, "caption"); }));
}

// Pictures of every pixel format, the palette ones among them.
std::vector<ByteSet> BorderNineGridSeeds() {
  return Joined(FilesIn(g_seedFolder,
                        [](const std::string& name) {
                          return StartsWith(name, "photo") || StartsWith(name, "ninegrid.") || name == "wide_limit.png";
                        }),
                FilesIn(g_builtinImageFolder, [](const std::string& name) { return StartsWith(name, "caption"); }));
}

std::vector<ByteSet> StripSeeds() {
  return Joined(FilesIn(g_seedFolder,
                        [](const std::string& name) {
                          return StartsWith(name, "strip") || StartsWith(name, "ninegrid.") || name == "wide_limit.png" ||
                                 name == "photo.gif" || name == "photo8.bmp";
                        }),
                FilesIn(g_builtinImageFolder,
                        [](const std::string& name) { return StartsWith(name, "strip") || StartsWith(name, "caption"); }));
}

std::vector<ByteSet> IniSeeds() {
  std::vector<ByteSet> seeds = {
      AsBytes("[设置]\r\n颜色=255\r\n透明=真\r\n标题=倒计时{\\r\\n}第二行\r\n"),
      AsBytes("[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n[a]\r\nx=4\r\n"),
      AsBytes("  [节]  \r\n　键　=  值 \r\n=空\r\n无等号\r\n"),
      AsBytes("k=before any section\r\n[s]\r\nk=v\r\nk=w"),
      AsBytes("[\x81]\r\n\x81=\x81\r\n[ab\x81\r\nk\x81=v\r\n"),
  };
  for (const test::LargeIniSample& sample : test::LargeIniSamples()) seeds.push_back(AsBytes(sample.text));
  return seeds;
}

std::vector<ByteSet> GuidSeeds() {
  return {AsBytes(kPngFormatText),
          AsBytes("{b96b3caf-0728-11d3-9d7b-0000f81ef32e}"),
          AsBytes("{00000000-0000-0000-0000-000000000000}"),
          AsBytes("{557CF406-1A04-11D3-9A73-0000F81EF32E}"),
          AsBytes("B96B3CAF-0728-11D3-9D7B-0000F81EF32E"),
          AsBytes("{B96B3CAF-0728-11D3-9D7B-0000F81EF32E"),
          AsBytes("{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}x"),
          AsBytes("{B96B3CAF07281-1D3-9D7B-0000F81EF32E}"),
          AsBytes("VBScript.RegExp"),
          AsBytes("Scripting.Dictionary"),
          AsBytes("WScript.Shell"),
          AsBytes("{VBScript.RegExp}"),
          AsBytes("")};
}

// Program texts, hostile ones among them: lead bytes without a trail byte, trail bytes that
// look like ASCII letters, full-width forms, zero bytes, the quote marker.
std::vector<ByteSet> TextSeeds() {
  using namespace std::string_literals;
  return {AsBytes("倒计时 01:23:45"),
          AsBytes("全角：ＡＢＣ　ｘｙｚ！＠～"),
          AsBytes("\x81"),
          AsBytes("a\x81"),
          AsBytes("\x81\x81\x81\x81\x81"),
          AsBytes("\x81" "A\x81" "a\x81" "Z\x81" "z"),
          AsBytes("#引号标题#引号：#引"),
          AsBytes("<a href=#引号http://x/#引号>链接</a><b>粗</b>"),
          AsBytes("[设置]\r\n键=值\r\n"),
          AsBytes("\xFE\xFF\x80\x7F\xFE"),
          AsBytes("ab\0cd\0"s),
          AsBytes("\x81\x40\x81\x7F\x81\xFE\xFE\x40"),
          AsBytes("Hello, World! hello, world!"),
          AsBytes("开始：<数值>123</数值>结束。<数值>456</数值>")};
}

// ---- Bounds shared by several routines ----

bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xFE; }

// Byte length of the character at i, as program text counts it.
size_t CharLength(std::string_view text, size_t i) { return IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1; }

// at[i]: whether byte i starts a character (and at[size]).
std::vector<bool> CharStarts(std::string_view text) {
  std::vector<bool> starts(text.size() + 1, false);
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) starts[i] = true;
  starts[text.size()] = true;
  return starts;
}

size_t CharCount(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) ++count;
  return count;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the marker stands at character i of the text character for character: each of
// its characters over a text character of the same length, a double-byte one exactly, a
// single byte with ASCII letters folded when asked.
bool MarkerAt(std::string_view text, size_t i, std::string_view marker, bool ignoreCase) {
  if (marker.size() > text.size() - i) return false;
  for (size_t k = 0; k < marker.size();) {
    const size_t length = CharLength(marker, k);
    if (CharLength(text, i + k) != length) return false;
    if (length == 2) {
      if (text.compare(i + k, 2, marker, k, 2) != 0) return false;
    } else if (ignoreCase ? FoldAscii(text[i + k]) != FoldAscii(marker[k]) : text[i + k] != marker[k]) {
      return false;
    }
    k += length;
  }
  return true;
}

// Code page 936 as the system writes it: every lead byte followed by a trail byte.
bool IsWellFormedGbk(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsLeadByte(text[i])) continue;
    if (i + 1 >= text.size()) return false;
    const auto trail = static_cast<unsigned char>(text[++i]);
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
  }
  return true;
}

bool IsWellFormedUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 2) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// UTF-16LE bytes as the conversions hand them out: whole units ending in one zero unit.
bool IsTerminatedUtf16(const ByteSet& bytes) {
  return bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0;
}

struct PixelSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The size GDI+ decodes the bytes to, through the same kind of stream; 0 x 0 when they do
// not decode.
PixelSize DecodedSize(const ByteSet& bytes) {
  StreamImage image;
  if (bytes.empty() || image.LoadFromBytes(bytes) != Gdiplus::Ok || !image.GetImage()) return {};
  PixelSize size;
  flat::GdipGetImageWidth(image.GetImage(), &size.width);
  flat::GdipGetImageHeight(image.GetImage(), &size.height);
  return size;
}

// Draws the image's top-left corner, so that its pixels are read (a decoder that works
// lazily runs then), without the cost of scaling a large picture down.
void DrawCorner(Gdiplus::GpImage* image) {
  constexpr int kSide = 24;
  Gdiplus::GpBitmap* target = nullptr;
  if (flat::GdipCreateBitmapFromScan0(kSide, kSide, 0, PixelFormat32bppARGB, nullptr, &target) != Gdiplus::Ok) return;
  Gdiplus::GpGraphics* graphics = nullptr;
  if (flat::GdipGetImageGraphicsContext(target, &graphics) == Gdiplus::Ok) {
    flat::GdipDrawImageRectRectI(graphics, image, 0, 0, kSide, kSide, 0, 0, kSide, kSide, Gdiplus::UnitPixel, nullptr,
                                 nullptr, nullptr);
    flat::GdipDeleteGraphics(graphics);
  }
  flat::GdipDisposeImage(target);
}

// A memory DC with a 32-bit DIB for the painters to paint on.
struct PaintSurface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  static constexpr int kWidth = 48, kHeight = 40;
};
PaintSurface g_surface;

// ---- IniDocument ----

// A name the list holds twice, if any; sorts the list.
std::optional<std::string> Repeated(std::vector<std::string_view>& names) {
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end());
  if (twice == names.end()) return std::nullopt;
  return std::string(*twice);
}

// What a document read from text holds: named, distinct sections, each with pairs of
// distinct named keys, none holding a zero byte or a line break, every key found by its
// name with its own value (checked for a spread of at most a few thousand keys, so that a
// megabyte of keys takes no longer to check than to load).
std::string CheckLoadedDocument(const IniDocument& document) {
  std::vector<std::string> names;
  document.GetSectionNames(names);
  std::vector<std::string_view> sorted(names.begin(), names.end());
  if (const auto name = Repeated(sorted)) return "section listed twice: " + Shown(*name);
  std::vector<std::vector<IniPair>> sections(names.size());
  size_t pairCount = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty()) return "a section without a name";
    if (name.find('\0') != std::string::npos || name.find("\r\n") != std::string::npos)
      return "a section name holds a zero byte or a line break: " + Shown(name);
    if (!document.HasSection(name) || document.GetSectionEntries(name) != 1)
      return "a listed section is not found by its name: " + Shown(name);
    if (document.GetSectionEntries(name, sections[i]) == 0) return "a section without pairs was kept: " + Shown(name);
    pairCount += sections[i].size();
    std::vector<std::string_view> keys;
    for (const IniPair& pair : sections[i]) {
      if (pair.key.empty()) return "a key without a name in " + Shown(name);
      for (const std::string* part : {&pair.key, &pair.value})
        if (part->find('\0') != std::string::npos || part->find("\r\n") != std::string::npos)
          return "a key or stored value holds a zero byte or a line break: " + Shown(*part);
      keys.push_back(pair.key);
    }
    if (const auto key = Repeated(keys)) return "key listed twice: " + Shown(*key);
  }
  const size_t stride = std::max<size_t>(1, pairCount / 4096);
  size_t at = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    for (const IniPair& pair : sections[i]) {
      if (at++ % stride != 0) continue;
      if (document.GetValue(names[i], pair.key, "\x01none") != IniDocument::UnescapeValue(pair.value))
        return "a key is not found with its own value: " + Shown(pair.key);
    }
  }
  return {};
}

std::string RunIniBytes(const ByteSet& input) {
  IniDocument document;
  if (document.LoadBytes(input) == input.empty())
    return Format("LoadBytes answered %s for %zu bytes", input.empty() ? "true" : "false", input.size());
  if (std::string fault = CheckLoadedDocument(document); !fault.empty()) return fault;
  const ByteSet saved = document.ToBytes();
  IniDocument again;
  again.LoadBytes(saved);
  if (again.ToBytes() != saved) return "the saved text reads back as another document";
  return {};
}

std::string ScratchPath(const char* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // A Chinese name, so that the path goes through code page 936.
  return FromWide(folder) + "模糊" + std::to_string(GetCurrentProcessId()) + name;
}

std::string RunIniFile(const ByteSet& input) {
  static const std::string path = ScratchPath(".ini");
  if (!WriteWholeFile(path, input)) return "the input file could not be written";
  ByteSet expected;
  {
    IniDocument reference;
    reference.LoadBytes(input);
    expected = reference.ToBytes();
  }
  {
    IniDocument document;
    if (document.LoadFile(path, true) == input.empty()) return "LoadFile answered wrongly for a file of that size";
    if (document.ToBytes() != expected) return "the file reads differently from its bytes";
  }  // saved to the remembered file as it ends
  const std::optional<ByteSet> saved = ReadWholeFile(path);
  DeleteFileW(ToWide(path).c_str());
  if (!saved || *saved != expected) return "the document did not save to its file what it read";
  return {};
}

// ---- The settings file's values ----

std::vector<ByteSet> SettingsFileSeeds() {
  return {AsBytes("[ysz1]\r\nzhi=16090195\r\n[cktmd]\r\nzhi=200\r\n[mblxg]\r\nzhi=jia\r\n[yszsjm]\r\nzhi=60\r\n"),
          AsBytes("[ysz2]\r\nzhi=\xA3\xAD\xA3\xB5\r\n[cktmd]\r\nzhi=  -99999999999x\r\n[mp3lj]\r\nzhi=C:\\\xC1\xE5.mp3\r\n"),
          AsBytes("")};
}

// The file as the program reads it through the profile functions: colours within 24 bits,
// numbers within their bounds, the leading number of every value within 32 bits.
std::string RunSettingsFile(const ByteSet& input) {
  static const std::string path = ScratchPath(".settings");
  if (!WriteWholeFile(path, input)) return "the input file could not be written";
  const std::string saved = SettingsFilePath;
  SettingsFilePath = path;
  std::string problem;
  for (const char* key : {"ysz1", "ysz2", "bqztys", "cktmd", "bqztdx", "mp3lj", "mblxg", "szxzk2", "yszsjm"}) {
    const std::string value = ReadSetting(key);
    if (value.find('\0') != std::string::npos) problem = "a value holds a zero byte";
    if (ReadSettingColor(key, 0x123456) > 0xFFFFFF) problem = "a colour beyond 24 bits";
    const int32_t number = ReadSettingNumber(key, 200, 1, 255);
    if (number < 1 || number > 255) problem = "a number out of its bounds";
    LeadingWholeNumber(value);
    ReadSettingSwitch(key, true);
  }
  SettingsFilePath = saved;
  DeleteFileW(ToWide(path).c_str());
  return problem;
}

// ---- Images ----

std::string RunStreamImage(const ByteSet& input) {
  StreamImage image;
  const Gdiplus::GpStatus status = image.LoadFromBytes(input);
  if ((status == Gdiplus::Ok) != (image.GetImage() != nullptr))
    return Format("status %d with%s an image", status, image.GetImage() ? "" : "out");
  if (LastGdipStatus != status) return Format("status %d answered, %d kept", status, LastGdipStatus);
  if (image.GetImage()) DrawCorner(image.GetImage());
  return {};
}

// A GIF's own delays and its frames: one delay per frame, each a positive count, and every
// frame drawable.
std::string RunAnimationFrames(const ByteSet& input) {
  for (int delay : GifBlockDelays(input))
    if (delay <= 0 || delay > 0xFFFF) return Format("a block delay of %d", delay);
  AnimationFrames frames;
  const int count = frames.Load(input);
  if (count != frames.Count() || count < 0) return Format("%d frames answered, %d kept", count, frames.Count());
  if (frames.Delays().size() != static_cast<size_t>(count))
    return Format("%zu delays for %d frames", frames.Delays().size(), count);
  for (int delay : frames.Delays())
    if (delay <= 0) return Format("a frame delay of %d", delay);
  for (int n = 1; n <= std::min(count, 4); ++n)
    if (Gdiplus::GpImage* frame = frames.Frame(n)) DrawCorner(frame);
  if (frames.Frame(0) || frames.Frame(count + 1)) return "a frame outside the count";
  return {};
}

std::string RunHGlobalImage(const ByteSet& input) {
  HGlobalImage image;
  const bool loaded = image.LoadFromBytes(input);
  if (loaded && input.size() <= 4) return Format("an image from %zu bytes", input.size());
  if (loaded != (image.GetImage() != nullptr)) return "answered otherwise than the image it holds";
  uint32_t width = 0, height = 0;
  image.LoadSize(width, height);
  if ((width == 0) != (height == 0) || (width != 0) != (image.GetImage() != nullptr))
    return Format("size %u x %u with%s an image", width, height, image.GetImage() ? "" : "out");
  if (image.GetImage()) DrawCorner(image.GetImage());
  return {};
}

uint32_t ReadLittle(const ByteSet& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// What a cursor made from the bytes of a cursor file needs of them: a directory whose first
// image lies inside the bytes.
std::string CheckCursorDirectory(const ByteSet& input) {
  if (input.size() <= 22 || ReadLittle(input, 0, 2) != 0 || ReadLittle(input, 2, 2) != 2 || ReadLittle(input, 4, 2) == 0)
    return "a cursor from bytes without a cursor directory";
  const uint32_t size = ReadLittle(input, 14, 4), offset = ReadLittle(input, 18, 4);
  if (size == 0 || offset > input.size() || size > input.size() - offset)
    return Format("a cursor from an image of %u bytes at %u in %zu bytes", size, offset, input.size());
  return {};
}

// A cursor made is a cursor with pixels; it is drawn (its first steps, when animated) and
// destroyed.
std::string CheckMadeCursor(HCURSOR cursor) {
  std::string fault;
  ICONINFO info{};
  if (!GetIconInfo(cursor, &info)) {
    fault = "the cursor has no images";
  } else {
    BITMAP mask{};
    if (info.fIcon) fault = "an icon, not a cursor";
    if (fault.empty() && (!GetObjectW(info.hbmMask, sizeof mask, &mask) || mask.bmWidth < 1 || mask.bmHeight < 1))
      fault = "the cursor's mask has no pixels";
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  for (UINT step = 0; step < 3; ++step) DrawIconEx(g_surface.dc, 0, 0, cursor, 0, 0, step, nullptr, DI_NORMAL);
  DestroyCursor(cursor);
  return fault;
}

std::string RunCursor(const ByteSet& input) {
  HCURSOR cursor = CreateCursorFromBytes(input);
  if (!cursor) return {};
  const std::string fault = CheckCursorDirectory(input);
  const std::string made = CheckMadeCursor(cursor);
  return fault.empty() ? made : fault;
}

// Through a file, as a user hands one over: a cursor file, or an animated one whose RIFF
// form lies inside the file.
std::string RunCursorFile(const ByteSet& input) {
  static const std::string path = ScratchPath(".cur");
  if (!WriteWholeFile(path, input)) return "the input file could not be written";
  HCURSOR cursor = CreateCursorFromFile(path);
  DeleteFileW(ToWide(path).c_str());
  if (!cursor) return {};
  std::string fault;
  if (input.size() >= 4 && std::memcmp(input.data(), "RIFF", 4) == 0) {
    if (input.size() < 12 || std::memcmp(input.data() + 8, "ACON", 4) != 0 || ReadLittle(input, 4, 4) > input.size() - 8)
      fault = "an animated cursor from a file without a whole RIFF ACON form";
  } else {
    fault = CheckCursorDirectory(input);
  }
  const std::string made = CheckMadeCursor(cursor);
  return fault.empty() ? made : fault;
}

// The nine rectangles lie inside the picture, all zero for a plain one.
std::string CheckParts(const NineGridRects& parts, bool plain, uint32_t width, uint32_t height) {
  if (parts.size() != kNineGridPieces) return Format("%zu rectangles", parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    const Gdiplus::RectF& r = parts[i];
    if (plain && (r.X != 0 || r.Y != 0 || r.Width != 0 || r.Height != 0)) return Format("rectangle %zu of a plain image", i);
    if (r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 || r.X + r.Width > static_cast<float>(width) ||
        r.Y + r.Height > static_cast<float>(height))
      return Format("rectangle %zu (%g, %g, %g, %g) outside the %u x %u image", i, r.X, r.Y, r.Width, r.Height, width,
                    height);
  }
  return {};
}

// ReadNineGridPieces answers 0 or height << 16 | width of the picture, both sides 1 to 65535.
std::string CheckPackedSize(uint32_t packed, const PixelSize& decoded) {
  const bool fits = decoded.width >= 1 && decoded.width <= 0xFFFF && decoded.height >= 1 && decoded.height <= 0xFFFF;
  if (packed == 0) {
    return fits ? Format("answered 0 for a picture of %u x %u", decoded.width, decoded.height) : std::string();
  }
  const PixelSize answered{packed & 0xFFFF, packed >> 16};
  if (!fits || answered != decoded)
    return Format("answered %u x %u (0x%08X) for a picture of %u x %u", answered.width, answered.height, packed,
                  decoded.width, decoded.height);
  return {};
}

// The guide image decodes to the picture's size with the guides on it, whatever the
// picture's pixel format.
std::string RunBorderNineGrid(const ByteSet& input) {
  Random random(HashBytes(input));
  const PixelSize decoded = DecodedSize(input);
  const int border = random.OneIn(8) ? random.Between(-2, 2) : random.Between(1, 8);
  NineGridRects pieces;
  const ByteSet marked = MakeBorderNineGrid(input, static_cast<float>(border), pieces, kGuideColour);
  if (pieces.size() != kNineGridPieces) return Format("%zu pieces", pieces.size());
  if (decoded == PixelSize{}) return marked.empty() ? std::string() : "a guide image from bytes that do not decode";
  if (decoded.width > kNineGridMaxSide || decoded.height > kNineGridMaxSide)
    return marked.empty() ? std::string()
                          : Format("a guide image for a picture of %u x %u, larger than skins are", decoded.width, decoded.height);
  StreamImage image;
  if (marked.empty() || image.LoadFromBytes(marked) != Gdiplus::Ok || !image.GetImage())
    return Format("the guide image of a %u x %u picture does not decode", decoded.width, decoded.height);
  PixelSize size;
  flat::GdipGetImageWidth(image.GetImage(), &size.width);
  flat::GdipGetImageHeight(image.GetImage(), &size.height);
  if (size != decoded)
    return Format("a guide image of %u x %u for a picture of %u x %u", size.width, size.height, decoded.width, decoded.height);
  // The lines at the border from each edge, where the picture has room for them.
  const auto n = static_cast<uint32_t>(border);
  if (border < 1 || 2 * n >= decoded.width || 2 * n >= decoded.height) return {};
  auto* bitmap = static_cast<Gdiplus::GpBitmap*>(image.GetImage());
  const uint32_t points[][2] = {{0, n}, {0, decoded.height - n}, {n, 0}, {decoded.width - n, 0}};
  for (const auto& point : points) {
    Gdiplus::ARGB pixel = 0;
    flat::GdipBitmapGetPixel(bitmap, static_cast<INT>(point[0]), static_cast<INT>(point[1]), &pixel);
    if (pixel != kGuideColour)
      return Format("0x%08X where a guide belongs at %u, %u of %u x %u", static_cast<unsigned>(pixel), point[0], point[1],
                    decoded.width, decoded.height);
  }
  return {};
}

std::string RunNineGrid(const ByteSet& input) {
  NineGridRects parts;
  bool plain = false;
  const auto packed = static_cast<uint32_t>(ReadNineGridPieces(input, parts, plain));
  if (std::string fault = CheckPackedSize(packed, DecodedSize(input)); !fault.empty()) return fault;
  if (packed == 0 && !plain) return "no picture, yet not plain";
  return CheckParts(parts, plain || packed == 0, packed & 0xFFFF, packed >> 16);
}

// Every item of the strip: its size, and for the first and the last that its bytes decode
// to that size.
std::string CheckItems(const ImageStrip& strip, bool across) {
  for (int32_t index = 1; index <= strip.GetCount(); ++index) {
    const int32_t width = strip.GetImageWidth(index), height = strip.GetImageHeight(index);
    if (width < 0 || height < 0) return Format("item %d is %d x %d", index, width, height);
    if ((across ? height : width) != (across ? strip.GetHeight() : strip.GetTotalWidth()))
      return Format("item %d is %d x %d in a strip of %d x %d", index, width, height, strip.GetTotalWidth(),
                    strip.GetHeight());
    if (index != 1 && index != strip.GetCount()) continue;
    const ByteSet bytes = strip.GetImage(index);
    const PixelSize decoded = DecodedSize(bytes);
    const PixelSize expected = width > 0 && height > 0 ? PixelSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height)}
                                                       : PixelSize{};
    if (decoded != expected)
      return Format("item %d says %d x %d, its bytes decode to %u x %u", index, width, height, decoded.width, decoded.height);
  }
  return {};
}

std::string RunStripBySeparator(const ByteSet& input) {
  ImageStrip strip;
  const int32_t count = strip.LoadStrip(input);
  if (count != strip.GetCount()) return Format("answered %d for %d items", count, strip.GetCount());
  if (count == 0) return {};
  const PixelSize decoded = DecodedSize(input);
  if (decoded != PixelSize{static_cast<uint32_t>(strip.GetTotalWidth()), static_cast<uint32_t>(strip.GetHeight())})
    return Format("a strip of %d x %d from a picture of %u x %u", strip.GetTotalWidth(), strip.GetHeight(),
                  decoded.width, decoded.height);
  int64_t widths = 0;
  for (int32_t index = 1; index <= count; ++index) widths += strip.GetImageWidth(index);
  if (widths + count - 1 > strip.GetTotalWidth())
    return Format("%d items of %lld pixels and their separators in %d pixels", count, static_cast<long long>(widths),
                  strip.GetTotalWidth());
  return CheckItems(strip, true);
}

// A frame size for a picture side: mostly one that cuts it into at most 64 frames, at times
// one below 1 or past the side.
int32_t FrameSize(Random& random, uint32_t side) {
  const auto extent = static_cast<int32_t>(std::min<uint32_t>(side, INT_MAX - 2));
  switch (random.Below(8)) {
    case 0: return random.Between(-3, 0);
    case 1: return extent + random.Between(0, 2);
    case 2: return random.OneIn(2) ? INT_MAX : INT_MIN;
    default: return random.Between(std::max(1, extent / 64), std::max(1, extent));
  }
}

std::string RunSplit(const ByteSet& input, bool across) {
  Random random(HashBytes(input));
  const PixelSize decoded = DecodedSize(input);
  const int32_t frame = FrameSize(random, across ? decoded.width : decoded.height);
  const bool guides = random.OneIn(2);
  ImageStrip strip;
  const int32_t count = across ? strip.SplitByWidth(input, frame, guides) : strip.SplitByHeight(input, frame, guides);
  if (count != strip.GetCount()) return Format("answered %d for %d items", count, strip.GetCount());
  if (decoded != PixelSize{static_cast<uint32_t>(strip.GetTotalWidth()), static_cast<uint32_t>(strip.GetHeight())})
    return Format("a strip of %d x %d from a picture of %u x %u", strip.GetTotalWidth(), strip.GetHeight(),
                  decoded.width, decoded.height);
  const int64_t extent = across ? decoded.width : decoded.height;
  const int64_t expected = frame < 1 || extent == 0 ? 0 : (extent + frame - 1) / frame;
  if (count != expected)
    return Format("%d frames of %d from a side of %lld", count, frame, static_cast<long long>(extent));
  int64_t covered = 0;
  for (int32_t index = 1; index <= count; ++index) {
    const int64_t length = across ? strip.GetImageWidth(index) : strip.GetImageHeight(index);
    if (length != std::min<int64_t>(frame, extent - covered))
      return Format("frame %d is %lld long at %lld of %lld", index, static_cast<long long>(length),
                    static_cast<long long>(covered), static_cast<long long>(extent));
    covered += length;
  }
  return CheckItems(strip, across);
}

std::string RunStripByWidth(const ByteSet& input) { return RunSplit(input, true); }
std::string RunStripByHeight(const ByteSet& input) { return RunSplit(input, false); }

std::string RunStatePainter(const ByteSet& input) {
  Random random(HashBytes(input));
  const std::optional<int> radius = random.OneIn(3) ? std::nullopt : std::optional<int>(random.Between(-5, 120));
  const std::optional<int> border = random.OneIn(3) ? std::nullopt : std::optional<int>(random.Between(-3, 50));
  const bool frame = random.OneIn(3);
  const CentreRect centre{random.Between(-2, 30), random.Between(-2, 30), random.Between(-2, 30), random.Between(-2, 30)};
  const Gdiplus::RectF frameRect(0, 0, static_cast<float>(random.Between(0, 80)), static_cast<float>(random.Between(0, 80)));

  StatePainter painter;
  const bool configured = painter.SetNineGridMode(input, std::nullopt, std::nullopt, ByteSet{}, radius, border, frame,
                                                  centre, frameRect);
  if (configured != painter.IsConfigured()) return "answered otherwise than its state";
  // The painter keeps the size ReadNineGridPieces answers (its two 16-bit halves), and is
  // configured only when neither is 0.
  NineGridRects parts;
  bool plain = false;
  const auto packed = static_cast<uint32_t>(ReadNineGridPieces(input, parts, plain));
  const PainterImageSize answered{static_cast<int>(packed & 0xFFFF), static_cast<int>(packed >> 16)};
  if (configured != (answered.width != 0 && answered.height != 0))
    return Format("%s for an image read as %d x %d", configured ? "configured" : "refused", answered.width,
                  answered.height);
  if (configured && painter.GetNormalImageSize() != answered)
    return Format("holds an image of %d x %d, read as %d x %d", painter.GetNormalImageSize().width,
                  painter.GetNormalImageSize().height, answered.width, answered.height);
  painter.SetTargetRect(random.Between(-4, 8), random.Between(-4, 8), random.Between(-2, PaintSurface::kWidth + 8),
                        random.Between(-2, PaintSurface::kHeight + 8));
  GdipCanvas canvas;
  if (canvas.FromHdc(g_surface.dc)) {
    painter.PaintNormal(canvas);
    painter.PaintHover(canvas);
    painter.PaintPressed(canvas);
    painter.PaintDisabled(canvas);
    StatePainter imagePainter;
    const NineGridMargins margins{random.Between(-2, 20), random.Between(-2, 20), random.Between(-2, 20),
                                  random.Between(-2, 20)};
    if (imagePainter.SetImageMode(input, {}, {}, {}, border.value_or(0), 0, margins)) {
      imagePainter.SetTargetRect(0, 0, PaintSurface::kWidth, PaintSurface::kHeight);
      imagePainter.PaintNormal(canvas);
    }
    canvas.Release();
  }
  return {};
}

// ---- GUID texts ----

bool IsRegistryGuidText(std::string_view text) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (size_t i = 1; i < 37; ++i) {
    const char c = text[i];
    const bool hyphen = i == 9 || i == 14 || i == 19 || i == 24;
    if (hyphen ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// ---- Dropped names ----

// A drop block: the header, the names with their zeros, the closing zero.
ByteSet DropSeed(const std::vector<std::wstring>& names, bool wide) {
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = wide;
  ByteSet bytes(reinterpret_cast<const uint8_t*>(&header), reinterpret_cast<const uint8_t*>(&header) + sizeof header);
  for (const std::wstring& name : names) {
    if (wide) {
      const auto* at = reinterpret_cast<const uint8_t*>(name.c_str());
      bytes.insert(bytes.end(), at, at + (name.size() + 1) * sizeof(wchar_t));
    } else {
      const std::string narrow = FromWide(name);
      bytes.insert(bytes.end(), narrow.c_str(), narrow.c_str() + narrow.size() + 1);
    }
  }
  bytes.resize(bytes.size() + (wide ? sizeof(wchar_t) : 1), 0);
  return bytes;
}

std::vector<ByteSet> DropSeeds() {
  return {DropSeed({L"C:\\a.txt"}, true), DropSeed({L"C:\\文件夹\\图片.png", L"D:\\b"}, true),
          DropSeed({L"C:\\设置.ini", L"C:\\x"}, false), DropSeed({}, true)};
}

// The names come from inside the block: no more than it can hold, none longer than it.
std::string RunDroppedFiles(const ByteSet& input) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(input.size(), 1));
  if (!block) return {};
  if (!input.empty()) {
    std::memcpy(GlobalLock(block), input.data(), input.size());
    GlobalUnlock(block);
  }
  const SIZE_T size = GlobalSize(block);
  const std::optional<std::vector<std::wstring>> names = ReadDroppedFiles(static_cast<HDROP>(block));
  GlobalFree(block);
  if (!names) return {};
  if (input.size() < sizeof(DROPFILES)) return Format("a list from %zu bytes, shorter than its header", input.size());
  if (names->size() > size / 2) return Format("%zu names from a block of %zu bytes", names->size(), size);
  for (const std::wstring& name : *names) {
    if (name.empty() || name.size() > size) return Format("a name of %zu characters from %zu bytes", name.size(), size);
  }
  return {};
}

std::string RunTextToGuid(const ByteSet& input) {
  const std::string text = AsText(input);
  const GUID guid = TextToGuid(text);
  const bool zero = guid == GUID{};
  // A zero byte ends the text for the system: the part before it counts as well.
  const std::string beforeZero = text.substr(0, text.find('\0'));
  if (IsRegistryGuidText(text)) {
    if (GuidToText(guid) != Upper(text)) return "read " + Shown(text) + " as " + GuidToText(guid);
  } else if (!zero && !(beforeZero.size() < text.size() && IsRegistryGuidText(beforeZero) &&
                        GuidToText(guid) == Upper(beforeZero))) {
    return "gave " + GuidToText(guid) + " for " + Shown(text) + ", which is no GUID";
  }
  return {};
}

// ---- Program text ----

// Arguments drawn from the input: a marker that is mostly a slice of the text, so that it
// is found, and at times a token or a few random bytes.
std::string DrawMarker(Random& random, const std::string& text) {
  static const char* const kTokens[] = {"#引号", "\x81", "\xA1\xA1", "Ａ", "a", "A", "<", ">", "\r\n", "\xFE"};
  switch (random.Below(6)) {
    case 0: return kTokens[random.Below(std::size(kTokens))];
    case 1: {
      std::string bytes(1 + random.Below(3), '\0');
      for (char& c : bytes) c = static_cast<char>(random.Next());
      return bytes;
    }
    case 2: return random.OneIn(4) ? std::string() : text.substr(random.Below(text.size() + 1), 1);
    default: {
      const size_t at = random.Below(text.size() + 1);
      return text.substr(at, 1 + random.Below(6));
    }
  }
}

int32_t DrawStart(Random& random, size_t size) {
  const auto length = static_cast<int32_t>(std::min<size_t>(size, 1 << 20));
  switch (random.Below(5)) {
    case 0: return 0;
    case 1: return random.OneIn(2) ? INT_MAX : INT_MIN;
    default: return random.Between(-length - 2, length + 2);
  }
}

// LeftChars takes whole characters from the start: each one either copied or, for a
// full-width form of ASCII or the ideographic space, its half-width form.
std::string RunLeftChars(const ByteSet& input) {
  const std::string text = AsText(input);
  Random random(HashBytes(input));
  const size_t chars = CharCount(text);
  const int count = random.OneIn(8) ? (random.OneIn(2) ? INT_MAX : INT_MIN)
                                    : random.Between(-2, static_cast<int32_t>(std::min<size_t>(chars, 1 << 20)) + 2);
  const std::string result = LeftChars(text, count);
  size_t i = 0, j = 0, taken = 0;
  for (; j < result.size(); ++taken) {
    if (i >= text.size()) return Format("%zu bytes from %zu", result.size(), text.size());
    const size_t inLength = CharLength(text, i), outLength = CharLength(result, j);
    const std::wstring wide = inLength == 2 ? ToWide(text.substr(i, 2)) : std::wstring();
    const bool fullWidth = wide.size() == 1 && ((wide[0] >= 0xFF01 && wide[0] <= 0xFF5E) || wide[0] == 0x3000);
    if (fullWidth) {
      const char half = wide[0] == 0x3000 ? ' ' : static_cast<char>(wide[0] - 0xFEE0);
      if (outLength != 1 || result[j] != half) return Format("character %zu (a full-width form) not made half-width", taken);
    } else if (inLength != outLength || text.compare(i, inLength, result, j, outLength) != 0) {
      return Format("character %zu split or changed (%s)", taken, Shown(result.substr(j, 2)).c_str());
    }
    i += inLength;
    j += outLength;
  }
  const size_t expected = count <= 0 ? 0 : std::min<size_t>(chars, static_cast<size_t>(count));
  if (taken != expected) return Format("%zu characters for a count of %d of %zu", taken, count, chars);
  return {};
}

std::string RunTextLeftOf(const ByteSet& input) {
  const std::string text = AsText(input);
  Random random(HashBytes(input));
  const std::string marker = DrawMarker(random, text);
  const int start = DrawStart(random, text.size());
  const bool ignoreCase = random.OneIn(2);
  const std::string result = TextLeftOf(text, marker, start, ignoreCase);
  if (marker.empty()) return result.empty() ? std::string() : "text for an empty marker";
  if (result.empty()) return {};
  const size_t found = result.size();
  const std::vector<bool> starts = CharStarts(text);
  if (text.compare(0, found, result) != 0) return "not the start of the text";
  if (!starts[found]) return "ends inside a double-byte character";
  if (!MarkerAt(text, found, marker, ignoreCase)) return "the marker " + Shown(marker) + " does not follow, whole";
  if (start >= 0) {
    const size_t from = start >= 2 ? static_cast<size_t>(start - 1) : 0;
    if (found < from) return Format("found at %zu, before the start %d", found, start);
    for (size_t q = from; q < found; ++q)
      if (starts[q] && MarkerAt(text, q, marker, ignoreCase)) return Format("found at %zu, not at %zu first", found, q);
  } else {
    const long long position = start == -1 ? static_cast<long long>(text.size()) : static_cast<long long>(text.size()) + start;
    if (static_cast<long long>(found + marker.size()) > position - 1)
      return Format("the occurrence at %zu does not end before position %lld", found, position);
    for (size_t q = found + 1; static_cast<long long>(q + marker.size()) <= position - 1 && q < text.size(); ++q)
      if (starts[q] && MarkerAt(text, q, marker, ignoreCase)) return Format("found at %zu, not the last at %zu", found, q);
  }
  return {};
}

std::string RunTextBetween(const ByteSet& input) {
  const std::string text = AsText(input);
  Random random(HashBytes(input));
  const std::string startMarker = DrawMarker(random, text), endMarker = DrawMarker(random, text);
  const int start = DrawStart(random, text.size());
  const bool ignoreCase = random.OneIn(2);
  const std::string result = TextBetween(text, startMarker, endMarker, start, ignoreCase);
  // What the description gives: the first whole start marker from the start position, then
  // the first whole end marker after it.
  const std::string from = ReplaceQuoteMarker(startMarker), to = ReplaceQuoteMarker(endMarker);
  const std::vector<bool> starts = CharStarts(text);
  std::string expected;
  for (size_t q = start >= 2 ? static_cast<size_t>(start - 1) : 0; q < text.size(); ++q) {
    if (!starts[q] || !MarkerAt(text, q, from, ignoreCase)) continue;
    const size_t inner = q + from.size();
    for (size_t e = inner; e < text.size(); ++e) {
      if (starts[e] && MarkerAt(text, e, to, ignoreCase)) {
        expected = text.substr(inner, e - inner);
        break;
      }
    }
    break;
  }
  if (result != expected) return "gave " + Shown(result) + " where the text has " + Shown(expected);
  return {};
}

std::string RunReplaceQuoteMarker(const ByteSet& input) {
  static const std::string kMarker = "#引号";
  const std::string text = AsText(input);
  const std::string result = ReplaceQuoteMarker(text);
  size_t i = 0, j = 0;
  while (i < text.size()) {
    if (MarkerAt(text, i, kMarker, false)) {
      if (j >= result.size() || result[j] != '"') return Format("no quote for the marker at %zu", i);
      i += kMarker.size();
      ++j;
      continue;
    }
    const size_t length = CharLength(text, i);
    if (text.compare(i, length, result, j, length) != 0) return Format("the character at %zu changed", i);
    i += length;
    j += length;
  }
  if (j != result.size()) return "longer than the text";
  return {};
}

std::string RunConversions(const ByteSet& input) {
  const std::string text = AsText(input);
  const std::wstring wide = ToWide(text);
  if (wide.size() > text.size()) return Format("%zu units from %zu bytes", wide.size(), text.size());
  if (!IsWellFormedGbk(FromWide(wide))) return "FromWide split a double-byte character";
  for (const ByteSet& units : {AnsiToUtf16Bytes(text), AnsiToWideString(text)})
    if (!IsTerminatedUtf16(units)) return "UTF-16 bytes without a terminating zero unit";
  if (!IsWellFormedUtf8(AnsiToUtf8(text))) return "AnsiToUtf8 made malformed UTF-8";
  const ByteSet fromUtf8 = TextToWide(text, CP_UTF8);
  if (!fromUtf8.empty() && !IsTerminatedUtf16(fromUtf8)) return "TextToWide: UTF-16 bytes without a terminating zero unit";
  // The input read as UTF-16LE, lone surrogates and all.
  if (!IsWellFormedGbk(WideToText(input))) return "WideToText split a double-byte character";
  std::wstring units;
  for (size_t i = 0; i + 1 < input.size(); i += 2) units += static_cast<wchar_t>(input[i] | (input[i + 1] << 8));
  if (!IsWellFormedGbk(WideStringToOemText(units.c_str()))) return "WideStringToOemText split a double-byte character";
  return {};
}

// ---- Web addresses ----

struct ShellCall {
  std::wstring verb, file;
  bool extra = false;  // parameters, a folder or a window given
};
std::vector<ShellCall> g_shellCalls;

HINSTANCE WINAPI RecordShellOpen(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT) {
  g_shellCalls.push_back({verb ? verb : L"", file ? file : L"", window || parameters || folder});
  return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(42));
}

std::vector<ByteSet> UrlSeeds() {
  return {AsBytes("http://www.example.com/倒计时?a=1&b=2#x"), AsBytes("HTTPS://example.com"),
          AsBytes(std::string(PRODUCT_MESSENGER_SCHEME) + ":chat?uin=10000"), AsBytes("javascript:alert(1)"),
          AsBytes("file:///C:/Windows/notepad.exe"), AsBytes("C:\\Windows\\notepad.exe"),
          AsBytes("\\\\server\\share\\run.exe"), AsBytes("mailto:someone@example.com"), AsBytes(" http://example.com"),
          AsBytes("http//example.com"), AsBytes("h\x81ttp://example.com"), AsBytes("")};
}

// The scheme as RFC 3986 has it (a letter, then letters, digits, + - .), lower case; empty
// when the text starts with none.
std::string SchemeOf(std::string_view url) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':' && i > 0) {
      std::string scheme(url.substr(0, i));
      for (char& l : scheme) l = static_cast<char>(std::tolower(static_cast<unsigned char>(l)));
      return scheme;
    }
    if (!(letter(c) || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) return {};
  }
  return {};
}

// Only web and messenger addresses are opened, with the open verb, as they are.
std::string RunOpenUrl(const ByteSet& input) {
  const std::string url = AsText(input);
  g_shellCalls.clear();
  SetShellOpenRoutineForTesting(RecordShellOpen);
  const int answer = OpenUrlInShell(url);
  SetShellOpenRoutineForTesting(nullptr);
  if (answer != 0) return Format("answered %d", answer);
  std::string messenger = PRODUCT_MESSENGER_SCHEME;
  for (char& c : messenger) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string scheme = SchemeOf(url);
  const bool allowed = scheme == "http" || scheme == "https" || scheme == messenger;
  if (g_shellCalls.size() > 1) return "opened more than once";
  if (g_shellCalls.empty()) return allowed && !ToWide(url).empty() ? "a web address was not opened" : std::string();
  const ShellCall& call = g_shellCalls[0];
  if (!allowed) return "opened " + Shown(url) + ", whose scheme is " + Shown(scheme);
  // The system reads the address up to a zero character.
  if (call.verb != L"open" || call.file != ToWide(url).c_str() || call.extra) return "opened otherwise than as it is";
  return {};
}

const std::vector<std::string> kImageTokens = {
    std::string("\x89PNG\r\n\x1A\n", 8), "IHDR", "IDAT", "IEND", "PLTE", "tRNS", "BM", "GIF89a", ",",
    std::string("!\xF9\x04", 3), std::string("\xFF\xD8\xFF", 3), std::string("\xFF\xC0\x00\x11", 4),
    std::string("\xFF\xDA", 2), std::string("II*\0", 4), std::string("MM\0*", 4),
    std::string("\xFF\x00\xFF\xFF", 4), std::string("\x00\x00\x02\x00\x01\x00", 6),
    std::string("\x28\x00\x00\x00", 4)};
// The image tokens and the chunk names and sizes of animated cursor files.
const std::vector<std::string> kCursorFileTokens = [] {
  std::vector<std::string> tokens = kImageTokens;
  for (const char* name : {"RIFF", "ACON", "anih", "LIST", "fram", "icon", "rate", "seq ", "INFO"}) tokens.push_back(name);
  tokens.push_back(std::string("\x24\x00\x00\x00", 4));  // the header's size
  tokens.push_back(std::string("\x00\x00\x02\x00\x01\x00", 6));
  return tokens;
}();
const std::vector<std::string> kIniTokens = {"\r\n", "\r", "\n", "[", "]", "=", "{\\r\\n}", std::string(1, '\0'),
                                             "\x81", "\xA1\xA1", " ", "[节]", "键=值"};
const std::vector<std::string> kTextTokens = {"\x81", "\xFE", "\xFF", "\x80", "\xA1\xA1", "#引号", "Ａ", "ｚ",
                                              "\r\n", std::string(1, '\0'), "a", "Z", "<", ">"};
const std::vector<std::string> kUrlTokens = {":", "//", "http", "https", PRODUCT_MESSENGER_SCHEME, "\\", "\x81",
                                             " ", "+", ".", "-", std::string(1, '\0'), "javascript:"};
const std::vector<std::string> kGuidTokens = {"{", "}", "-", "0", "F", "f", "G", ".", std::string(1, '\0'),
                                              "VBScript.RegExp", "Scripting.Dictionary", "CLSID"};

const std::vector<std::string> kDropTokens = {std::string(2, '\0'), std::string(4, '\0'), "\x14", "\x01",
                                              "\\", "C:", "\xFF\xFF"};
constexpr size_t kImageMax = 1 << 20;
constexpr size_t kTextMax = 1 << 16;

}  // namespace

void SetSeedFolders(const std::string& seedFolder, const std::string& builtinImageFolder) {
  g_seedFolder = seedFolder;
  g_builtinImageFolder = builtinImageFolder;
}

bool PrepareRoutines() {
  if (!StartGdiplus()) return false;
  // The canvas looks its draw hooks up in the registry when there is one.
  ComponentRegistry.Create();
  g_surface.dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = PaintSurface::kWidth;
  info.bmiHeader.biHeight = PaintSurface::kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  g_surface.bitmap = CreateDIBSection(g_surface.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(g_surface.dc, g_surface.bitmap);
  return g_surface.dc && g_surface.bitmap;
}

const std::vector<FuzzRoutine>& FuzzRoutines() {
  static const std::vector<FuzzRoutine> routines = {
      {"IniDocument::LoadBytes", IniSeeds, kIniTokens, 3 << 20, RunIniBytes, false},
      {"IniDocument::LoadFile", IniSeeds, kIniTokens, 3 << 20, RunIniFile, false},
      {"ReadSetting", SettingsFileSeeds, {"[", "]", "=", "zhi", "\r\n", "-", "\xA3\xB1", "jia", "zhen"}, 1 << 16,
       RunSettingsFile, false},
      {"StreamImage::LoadFromBytes", ImageSeeds, kImageTokens, kImageMax, RunStreamImage, true},
      {"HGlobalImage::LoadFromBytes", ImageSeeds, kImageTokens, kImageMax, RunHGlobalImage, true},
      {"AnimationFrames::Load", ImageSeeds, kImageTokens, kImageMax, RunAnimationFrames, true},
      {"CreateCursorFromBytes", CursorSeeds, kImageTokens, kImageMax, RunCursor, true},
      {"CreateCursorFromFile", CursorFileSeeds, kCursorFileTokens, kImageMax, RunCursorFile, true},
      {"ReadNineGridPieces", NineGridSeeds, kImageTokens, kImageMax, RunNineGrid, true},
      {"MakeBorderNineGrid", BorderNineGridSeeds, kImageTokens, kImageMax, RunBorderNineGrid, true},
      {"ImageStrip::LoadStrip", StripSeeds, kImageTokens, kImageMax, RunStripBySeparator, true},
      {"ImageStrip::SplitByWidth", StripSeeds, kImageTokens, kImageMax, RunStripByWidth, true},
      {"ImageStrip::SplitByHeight", StripSeeds, kImageTokens, kImageMax, RunStripByHeight, true},
      {"StatePainter (image bytes)", NineGridSeeds, kImageTokens, kImageMax, RunStatePainter, true},
      {"TextToGuid", GuidSeeds, kGuidTokens, 256, RunTextToGuid, false},
      {"ReadDroppedFiles", DropSeeds, kDropTokens, 4096, RunDroppedFiles, false},
      {"LeftChars", TextSeeds, kTextTokens, kTextMax, RunLeftChars, false},
      {"TextLeftOf", TextSeeds, kTextTokens, kTextMax, RunTextLeftOf, false},
      {"TextBetween", TextSeeds, kTextTokens, kTextMax, RunTextBetween, false},
      {"ReplaceQuoteMarker", TextSeeds, kTextTokens, kTextMax, RunReplaceQuoteMarker, false},
      {"code page conversions", TextSeeds, kTextTokens, kTextMax, RunConversions, false},
      {"OpenUrlInShell", UrlSeeds, kUrlTokens, 4096, RunOpenUrl, false},
  };
  static const std::vector<FuzzRoutine> all = [] {
    std::vector<FuzzRoutine> joined = routines;
    for (FuzzRoutine& routine : NetFuzzRoutines()) joined.push_back(std::move(routine));
    return joined;
  }();
  return all;
}

}  // namespace fuzz
