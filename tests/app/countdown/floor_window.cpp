// The floor of the start and footprint figures: what any window drawn with GDI+ and presented
// layered pays under this platform before it draws anything of its own. It starts GDI+, draws
// a 900 x 600 ground with two digits in the program's font into a 32-bit picture, shows a
// layered popup with it and runs its message loop until WM_QUIT.
#include "floor_window.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

using namespace Gdiplus::DllExports;

namespace {

constexpr int kWidth = 900, kHeight = 600;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

void DrawGround(HDC dc) {
  Gdiplus::GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok) return;
  Gdiplus::GpSolidFill* ground = nullptr;
  GdipCreateSolidFill(0xC85384F5, &ground);
  GdipFillRectangleI(graphics, ground, 0, 0, kWidth, kHeight);
  Gdiplus::GpFontFamily* family = nullptr;
  Gdiplus::GpFont* font = nullptr;
  Gdiplus::GpSolidFill* ink = nullptr;
  GdipCreateSolidFill(0xFEFFFFFF, &ink);
  if (GdipCreateFontFamilyFromName(L"微软雅黑", nullptr, &family) == Gdiplus::Ok &&
      GdipCreateFont(family, 100, Gdiplus::FontStyleBold, Gdiplus::UnitPixel, &font) == Gdiplus::Ok) {
    GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAlias);
    Gdiplus::RectF box(180, 226, 250, 200);
    GdipDrawString(graphics, L"00", 2, font, &box, nullptr, ink);
  }
  if (font) GdipDeleteFont(font);
  if (family) GdipDeleteFontFamily(family);
  GdipDeleteBrush(ink);
  GdipDeleteBrush(ground);
  GdipDeleteGraphics(graphics);
}

}  // namespace

int RunFloorWindow(HINSTANCE instance, const wchar_t* className, const std::function<void()>& afterFirstPicture) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  WNDCLASSW type{};
  type.lpfnWndProc = Procedure;
  type.hInstance = instance;
  type.lpszClassName = className;
  RegisterClassW(&type);
  HWND window = CreateWindowExW(WS_EX_LAYERED, type.lpszClassName, L"floor", WS_POPUP, 100, 100, kWidth, kHeight,
                                nullptr, nullptr, instance, nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, picture);
  DrawGround(dc);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  POINT from{0, 0}, at{100, 100};
  SIZE size{kWidth, kHeight};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(window, screen, &at, &size, dc, &from, 0, &blend, ULW_ALPHA);
  ReleaseDC(nullptr, screen);
  if (afterFirstPicture) afterFirstPicture();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  SelectObject(dc, old);
  DeleteObject(picture);
  DeleteDC(dc);
  Gdiplus::GdiplusShutdown(token);
  return 0;
}

// The floor_check_window program brings a WinMain of its own.
#ifndef FLOOR_WINDOW_NO_MAIN
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return RunFloorWindow(instance, L"FloorBaselineWindow", nullptr);
}
#endif
