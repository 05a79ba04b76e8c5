#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/drawing/gdip_canvas.h"

// Process-wide resources of the control library, prepared once by StartUiLibrary before
// any window is built.

extern ULONG_PTR GdiplusToken;              // 0 until GDI+ runs; GDI+ is never shut down
extern std::vector<UINT> ForwardedMessages;  // routed by forms to their active component
extern HICON LibraryIcon;                   // the application icon at 16 x 16
extern HCURSOR SizingCursor;                // the horizontal sizing cursor

// The built-in images, as PNG bytes.
extern std::vector<uint8_t> ArrowDownImage;
extern std::vector<uint8_t> CheckTickImage;
extern std::vector<uint8_t> ArrowRightImage;
extern std::vector<uint8_t> MenuRadioImage;
extern std::vector<uint8_t> MenuCheckImage;
extern std::vector<uint8_t> ScrollArrowImage;
extern std::vector<uint8_t> ProgressLightImage1;
extern std::vector<uint8_t> ProgressLightImage2;
extern std::vector<uint8_t> ProgressLightImage3;
extern std::vector<uint8_t> CaptionButtonsImage0;
extern std::vector<uint8_t> CaptionButtonsImage1;
extern std::vector<uint8_t> SwitchOffLineImage;
// Six 21 x 20 pieces between magenta columns: large tick, box under the pointer, tick, light
// tick, box, disabled box.
extern std::vector<uint8_t> CheckMarkStripImage;

// GDI+, icon, cursor, built-in images and strips, window classes, the library font and
// DefaultFont. The strips are cut only when their global objects exist.
int StartUiLibrary();
// Starts GDI+ once; true when it runs.
bool StartGdiplus();
