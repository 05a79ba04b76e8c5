#include "ui/core/input_helpers.h"

#include <cstring>

#include "ui/core/component_registry.h"

namespace {

uint16_t ReadUint16(const std::vector<uint8_t>& bytes, std::size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t ReadUint32(const std::vector<uint8_t>& bytes, std::size_t offset) {
  return static_cast<uint32_t>(ReadUint16(bytes, offset)) | (static_cast<uint32_t>(ReadUint16(bytes, offset + 2)) << 16);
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
  // Compared without adding, so that no sum can wrap around.
  if (size == 0 || offset > bytes.size() || size > bytes.size() - offset) return nullptr;

  std::vector<uint8_t> resource(static_cast<std::size_t>(size) + 4);
  std::memcpy(resource.data(), &hotX, 2);
  std::memcpy(resource.data() + 2, &hotY, 2);
  std::memcpy(resource.data() + 4, bytes.data() + offset, size);
  return reinterpret_cast<HCURSOR>(CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), FALSE,
                                                            0x30000, width, height, LR_DEFAULTCOLOR));
}
