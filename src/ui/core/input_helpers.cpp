#include "ui/core/input_helpers.h"

#include <cstring>

#include "ui/core/component_registry.h"
#include "ui/core/ui_element.h"

namespace {

uint16_t ReadUint16(const std::vector<uint8_t>& bytes, std::size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t ReadUint32(const std::vector<uint8_t>& bytes, std::size_t offset) {
  return static_cast<uint32_t>(ReadUint16(bytes, offset)) | (static_cast<uint32_t>(ReadUint16(bytes, offset + 2)) << 16);
}

uint32_t ReadBigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// The largest side of a cursor image.
constexpr uint32_t kMaxCursorSide = 256;

// A PNG file whose header chunk gives a size of 1 to 256 a side and a valid pixel format.
bool IsSoundPngCursorImage(const uint8_t* image, uint32_t size) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The signature, then the IHDR chunk: length, type, 13 bytes of data, CRC.
  if (size < 8 + 8 + 13 + 4 || std::memcmp(image, kSignature, 8) != 0) return false;
  if (ReadBigEndian32(image + 8) != 13 || std::memcmp(image + 12, "IHDR", 4) != 0) return false;
  const uint32_t width = ReadBigEndian32(image + 16), height = ReadBigEndian32(image + 20);
  if (width < 1 || width > kMaxCursorSide || height < 1 || height > kMaxCursorSide) return false;
  const uint8_t depth = image[24], colourType = image[25];
  const bool wide = depth == 8 || depth == 16;
  const bool paletted = depth == 1 || depth == 2 || depth == 4 || depth == 8;
  bool valid = false;
  switch (colourType) {
    case 0: valid = paletted || depth == 16; break;  // grey
    case 3: valid = paletted; break;                  // palette
    case 2: case 4: case 6: valid = wide; break;      // colour, grey with alpha, colour with alpha
    default: break;
  }
  return valid && image[26] == 0 && image[27] == 0 && image[28] <= 1;
}

// A device-independent bitmap as a cursor resource holds it: an uncompressed header of 1 to
// 256 pixels a side (its height counting the colour image and the AND mask below it, so
// twice the cursor's), one plane, a colour table that fits its depth, and the colour rows
// and mask rows all inside the bytes.
bool IsSoundBitmapCursorImage(const uint8_t* image, uint32_t size) {
  BITMAPINFOHEADER header;
  if (size < sizeof header) return false;
  std::memcpy(&header, image, sizeof header);
  if (header.biSize != sizeof(BITMAPINFOHEADER) && header.biSize != sizeof(BITMAPV4HEADER) &&
      header.biSize != sizeof(BITMAPV5HEADER))
    return false;
  if (header.biWidth < 1 || header.biWidth > static_cast<LONG>(kMaxCursorSide) || header.biHeight < 2 ||
      header.biHeight > static_cast<LONG>(2 * kMaxCursorSide) || header.biHeight % 2 != 0)
    return false;
  if (header.biPlanes != 1 || header.biCompression != BI_RGB) return false;
  const uint32_t bits = header.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const uint64_t tableSize = bits <= 8 ? uint64_t{1} << bits : 0;
  if (header.biClrUsed > tableSize) return false;
  const uint64_t colours = header.biClrUsed != 0 ? header.biClrUsed : tableSize;
  const auto width = static_cast<uint64_t>(header.biWidth), rows = static_cast<uint64_t>(header.biHeight / 2);
  const uint64_t colourStride = (width * bits + 31) / 32 * 4, maskStride = (width + 31) / 32 * 4;
  return header.biSize + colours * sizeof(RGBQUAD) + (colourStride + maskStride) * rows <= size;
}

}  // namespace

HCURSOR LoadStockCursor(int kind) {
  // IDC_ARROW, then IDC_CROSS, IDC_HELP, IDC_IBEAM, IDC_NO, IDC_SIZEALL, IDC_SIZENESW,
  // IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_UPARROW, IDC_WAIT, IDC_HAND.
  static constexpr WORD kCursors[] = {32512, 32515, 32651, 32513, 32648, 32646, 32643,
                                      32645, 32642, 32644, 32516, 32514, 32649};
  const int index = kind >= 1 && kind <= 12 ? kind : 0;
  return LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursors[index]));
}

void SetMouseCapture(HWND window, std::optional<int> cursorKind, HWND classWindow) {
  if (cursorKind) {
    if (classWindow)
      SetClassLongPtrW(classWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadStockCursor(0)));
    else
      SetCursor(LoadStockCursor(*cursorKind));
  }
  const DWORD own = GetCurrentThreadId();
  const DWORD target = window ? GetWindowThreadProcessId(window, nullptr) : own;
  const bool attach = target != 0 && target != own;
  if (attach) AttachThreadInput(own, target, TRUE);
  if (window)
    SetCapture(window);
  else
    ReleaseCapture();
  if (attach) AttachThreadInput(own, target, FALSE);
}

void ReleaseComponentCapture(HWND window) {
  if (RegistryEntry* entry = RegistryEntryOf(window)) entry->captureComponent = 0;
}

POINT GetClientOriginOnScreen(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window ? window : GetFocus(), &origin);
  return origin;
}

POINT GetMouseInClient(HWND window) {
  POINT cursor{};
  GetCursorPos(&cursor);
  if (!window) return cursor;
  const POINT origin = GetClientOriginOnScreen(window);
  return POINT{cursor.x - origin.x, cursor.y - origin.y};
}

POINT GetPointFromParam(int originX, int originY, int offsetX, int offsetY, LPARAM lParam) {
  if (lParam != 0) {
    const auto packed = static_cast<uint32_t>(lParam);
    return POINT{static_cast<int16_t>(packed & 0xFFFF) - offsetX, static_cast<int16_t>(packed >> 16) - offsetY};
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  return POINT{cursor.x - originX - offsetX, cursor.y - originY - offsetY};
}

bool IsKeyDown(int virtualKey, bool useKeyState) {
  return (useKeyState ? GetKeyState(virtualKey) : GetAsyncKeyState(virtualKey)) != 0;
}

int CurrentKeyFlags() {
  return (GetKeyState(VK_CONTROL) < 0 ? kKeyCtrl : 0) | (GetKeyState(VK_SHIFT) < 0 ? kKeyShift : 0) |
         (GetKeyState(VK_MENU) < 0 ? kKeyAlt : 0);
}

HCURSOR CreateCursorFromBytes(const std::vector<uint8_t>& bytes) {
  // A directory header (6 bytes) and one entry (16 bytes), and more.
  if (bytes.size() <= 22) return nullptr;
  if (ReadUint16(bytes, 0) != 0 || ReadUint16(bytes, 2) != 2 || ReadUint16(bytes, 4) == 0) return nullptr;
  const int width = bytes[6];
  const int height = bytes[7];
  const uint16_t hotX = ReadUint16(bytes, 10);
  const uint16_t hotY = ReadUint16(bytes, 12);
  const uint32_t size = ReadUint32(bytes, 14);
  const uint32_t offset = ReadUint32(bytes, 18);
  if (width == 0 || height == 0) return nullptr;
  // Compared without adding, so that no sum can wrap around.
  if (size == 0 || offset > bytes.size() || size > bytes.size() - offset) return nullptr;
  // The system trusts the image's header (a width or height of 0 divides by zero in it).
  const uint8_t* image = bytes.data() + offset;
  if (!IsSoundBitmapCursorImage(image, size) && !IsSoundPngCursorImage(image, size)) return nullptr;

  std::vector<uint8_t> resource(static_cast<std::size_t>(size) + 4);
  std::memcpy(resource.data(), &hotX, 2);
  std::memcpy(resource.data() + 2, &hotY, 2);
  std::memcpy(resource.data() + 4, bytes.data() + offset, size);
  return reinterpret_cast<HCURSOR>(CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), FALSE,
                                                            0x30000, width, height, LR_DEFAULTCOLOR));
}
