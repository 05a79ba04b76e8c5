#include "ui/core/ui_library.h"

#include <objidl.h>
#include <gdiplus.h>

#include "app/shell/message_loop.h"
#include "app/shell/program_constants.h"
#include "app/shell/builtin_resources.h"
#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/core/form_shadow.h"
#include "ui/core/registry_lookup.h"
#include "resource_ids.h"

ULONG_PTR GdiplusToken = 0;
std::vector<UINT> ForwardedMessages;
HICON LibraryIcon = nullptr;
HCURSOR SizingCursor = nullptr;

std::vector<uint8_t> ArrowDownImage;
std::vector<uint8_t> CheckTickImage;
std::vector<uint8_t> ArrowRightImage;
std::vector<uint8_t> MenuRadioImage;
std::vector<uint8_t> MenuCheckImage;
std::vector<uint8_t> ScrollArrowImage;
std::vector<uint8_t> ProgressLightImage1;
std::vector<uint8_t> ProgressLightImage2;
std::vector<uint8_t> ProgressLightImage3;
std::vector<uint8_t> CaptionButtonsImage0;
std::vector<uint8_t> CaptionButtonsImage1;
std::vector<uint8_t> SwitchOffLineImage;
std::vector<uint8_t> CheckMarkStripImage;

namespace {

std::string ChooseLibraryFont() {
  for (const char* family : {"微软雅黑", "黑体"})
    if (IsFontInstalled(family)) return family;
  return "宋体";
}

}  // namespace

bool StartGdiplus() {
  if (GdiplusToken != 0) return true;
  Gdiplus::GdiplusStartupInput input;  // version 1, nothing suppressed
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  GdiplusToken = token;
  return GdiplusToken != 0;
}

int StartUiLibrary() {
  StartGdiplus();
  ForwardedMessages.clear();

  const HINSTANCE module = GetModuleHandleW(nullptr);
  LibraryIcon = static_cast<HICON>(
      LoadImageW(module, MAKEINTRESOURCEW(IDI_PROGRAM_ICON), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  if (!LibraryIcon)
    LibraryIcon = static_cast<HICON>(LoadImageW(module, L"DEFAULT_ICON", IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  SizingCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEWE));

  ArrowDownImage = LoadBuiltinResource(IDR_ARROW_DOWN_IMAGE);
  CheckTickImage = LoadBuiltinResource(IDR_CHECK_TICK_IMAGE);
  ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
  MenuRadioImage = LoadBuiltinResource(IDR_MENU_RADIO_IMAGE);
  MenuCheckImage = LoadBuiltinResource(IDR_MENU_CHECK_IMAGE);
  ScrollArrowImage = LoadBuiltinResource(IDR_SCROLL_ARROW_IMAGE);
  ProgressLightImage1 = LoadBuiltinResource(IDR_PROGRESS_LIGHT_IMAGE1);
  ProgressLightImage2 = LoadBuiltinResource(IDR_PROGRESS_LIGHT_IMAGE2);
  ProgressLightImage3 = LoadBuiltinResource(IDR_PROGRESS_LIGHT_IMAGE3);
  CaptionButtonsImage0 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE0);
  CaptionButtonsImage1 = LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE1);
  SwitchOffLineImage = LoadBuiltinResource(IDR_SWITCH_OFF_LINE_IMAGE);
  CheckMarkStripImage = LoadBuiltinResource(IDR_CHECK_MARK_STRIP_IMAGE);

  RegisterFormShadowClass();
  InstallRegistryLookup();
  LibraryQuitFlag = 0;
  LibraryFontName = ChooseLibraryFont();
  *DefaultFont = MakeFontRecord(LibraryFontName, 0, 0xFFFFFF, 12, 0, false, 4);
  DrawFinishedText = "绘画完毕";
  return 0;
}
