#include "ui/value_controls/check_box.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/shell/builtin_resources.h"
#include "resource_ids.h"
#include "support/pixels.h"
#include "support/test_windows.h"
#include "ui/controls/control_fixture.h"
#include "ui/core/ui_library.h"
#include "ui/drawing/image_encoding.h"
#include "ui/forms/form_painting.h"

namespace {

using test::PixelBuffer;

// The control's surface as it stands, premultiplied.
PixelBuffer SurfaceOf(const UiControl& control) {
  HDC surface = control.SurfaceDc();
  if (!surface) return {};
  GdiFlush();
  return test::ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(surface, OBJ_BITMAP)));
}

// Straight-alpha pixels laid over each other, premultiplied as the surface holds them.
uint32_t Over(uint32_t top, uint32_t below) {
  auto premultiplied = [](uint32_t p, int channel) { return ((p >> channel) & 0xFF) * (p >> 24) / 255.0; };
  const double a = (top >> 24) / 255.0;
  uint32_t result = 0;
  for (int channel : {0, 8, 16}) {
    const double value = premultiplied(top, channel) + premultiplied(below, channel) * (1 - a);
    result |= static_cast<uint32_t>(value + 0.5) << channel;
  }
  const double alpha = (top >> 24) + (below >> 24) * (1 - a);
  return result | static_cast<uint32_t>(alpha + 0.5) << 24;
}

bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int channel = 0; channel < 32; channel += 8)
    if (std::abs(static_cast<int>((a >> channel) & 0xFF) - static_cast<int>((b >> channel) & 0xFF)) > tolerance)
      return false;
  return true;
}

class CheckBoxTest : public test::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    CheckMarkStrip.Create();
    CheckMarkStripImage = LoadBuiltinResource(IDR_CHECK_MARK_STRIP_IMAGE);
    CheckTickImage = LoadBuiltinResource(IDR_CHECK_TICK_IMAGE);
    ArrowRightImage = LoadBuiltinResource(IDR_ARROW_RIGHT_IMAGE);
    ASSERT_TRUE(CreateForm(true, 300, 200));
  }
  void TearDown() override {
    ControlTest::TearDown();
    CheckMarkStrip.Destroy();
  }

  // The resting tick box with the box piece (the hover one while the pointer is over it) and,
  // checked, the tick over it: what the control must show at its left edge.
  void ExpectRestingTickBox(const CheckBox& box, bool checked) {
    const PixelBuffer surface = SurfaceOf(box);
    ASSERT_FALSE(surface.empty());
    const PixelBuffer frame = test::DecodeImage(CheckMarkStrip->GetImage(box.IsHovered() ? 2 : 5));
    const PixelBuffer tick = test::DecodeImage(CheckMarkStrip->GetImage(3));
    const int top = (surface.height - frame.height) / 2;
    int mismatches = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 1; x < frame.width; ++x) {  // the piece starts one pixel left of the control
        const uint32_t expected = checked ? Over(tick.At(x, y), frame.At(x, y)) : Over(frame.At(x, y), 0);
        if (!Near(surface.At(x - 1, top + y), expected)) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0);
  }

  // Press and release through the form, as the pointer would.
  void Click(const CheckBox& box) {
    const RECT r = box.GetBounds();
    const LPARAM at = MAKELPARAM(r.left + 5, r.top + 5);
    SendMessageW(window, WM_MOUSEMOVE, 0, at);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
  }
};

TEST_F(CheckBoxTest, EachCreateGivesItsFaceKindAndSize) {
  CheckBox tick, drawn, icon, image, toggle;
  struct Case {
    CheckBox& box;
    int index;
    int kind;
    CheckBoxFace face;
    SIZE size;
  } cases[] = {
      {tick, tick.Create(window, {.place = {.x = 5, .y = 5}, .caption = "提醒"}), kKindCheckBox, kFaceTickBox, {80, 25}},
      {drawn, drawn.Create(window, {.place = {.y = 40}, .animated = false}), kKindCheckBox, kFaceDrawnBox, {80, 25}},
      {icon, icon.CreateIconButton(window, {.place = {.y = 70},
                                            .icon = ArrowRightImage}), kKindIconCheckBox, kFaceIconButton,
       {80, 25}},
      {image, image.CreateImageButton(window, {.place = {.y = 100}, .normalImage = CheckTickImage}), kKindImageCheckBox,
       kFaceImageButton, {80, 25}},
      {toggle, toggle.CreateSwitch(window, {.place = {.y = 130}}), kKindSwitch, kFaceSwitch, {65, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_GE(c.index, 1);
    EXPECT_EQ(GetComponentKind(window, c.index), c.kind);
    EXPECT_EQ(c.box.Face(), c.face);
    EXPECT_EQ(c.box.Width(), c.size.cx);
    EXPECT_EQ(c.box.Height(), c.size.cy);
  }
  EXPECT_EQ(tick.Create(window, {.place = {.x = 100}}), cases[0].index) << "created once";
  EXPECT_EQ(tick.Left(), 5);
  test::TestWindow plain;
  CheckBox refused;
  EXPECT_EQ(refused.CreateSwitch(plain.hwnd()), 0) << "not a library window";
}

TEST_F(CheckBoxTest, CheckedWithoutAnimationShowsTheRestingLookAtOnce) {
  CheckBox box;
  ASSERT_GE(box.Create(window, {.place = {.x = 10, .y = 10}}), 1);
  ExpectRestingTickBox(box, false);
  presenter.calls.clear();
  EXPECT_TRUE(box.Checked(true, true));
  EXPECT_EQ(box.AnimationTimerId(), 0u);
  ExpectRestingTickBox(box, true);
  PresentPendingNow();
  EXPECT_FALSE(presenter.calls.empty()) << "shown at once";
  EXPECT_FALSE(box.Checked(false, true));
  ExpectRestingTickBox(box, false);

  CheckBox createdChecked;
  ASSERT_GE(createdChecked.Create(window, {.place = {.x = 10, .y = 50}, .checked = true}), 1);
  ExpectRestingTickBox(createdChecked, true);
}

// The tick animation runs through its frames to the resting look and stops its timer; a click
// while it runs starts the other direction from its first frame.
TEST_F(CheckBoxTest, TheAnimationEndsInTheRestingLookAndStopsItsTimer) {
  CheckBox box;
  ASSERT_GE(box.Create(window, {.place = {.x = 10, .y = 10}}), 1);
  Click(box);
  EXPECT_TRUE(box.Checked());
  EXPECT_NE(box.AnimationTimerId(), 0u);
  EXPECT_EQ(box.AnimationStep(), 4) << "the small tick first";
  ASSERT_TRUE(test::PumpUntil([&] { return box.AnimationTimerId() == 0; }, 2000));
  EXPECT_EQ(box.AnimationStep(), 0);
  ExpectRestingTickBox(box, true);

  Click(box);
  const UINT_PTR unchecking = box.AnimationTimerId();
  ASSERT_NE(unchecking, 0u);
  EXPECT_EQ(box.AnimationStep(), 1) << "the large tick first";
  Click(box);
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(box.AnimationStep(), 4) << "restarted in the other direction";
  ASSERT_TRUE(test::PumpUntil([&] { return box.AnimationTimerId() == 0; }, 2000));
  // Only the running timer ever reaches the control: the replaced one is gone.
  box.OnTimer(nullptr, WM_TIMER, unchecking, 0);
  EXPECT_EQ(box.AnimationTimerId(), 0u);
  ExpectRestingTickBox(box, true);

  EXPECT_FALSE(box.Checked(false)) << "animated when asked";
  EXPECT_NE(box.AnimationTimerId(), 0u);
  box.CloseComponent();
  EXPECT_EQ(box.AnimationTimerId(), 0u) << "the destroy stops it";
}

TEST_F(CheckBoxTest, LeavingCancelsThePressAndKeysDoNotToggle) {
  CheckBox box;
  ASSERT_GE(box.Create(window, {.place = {.x = 10, .y = 10}}), 1);
  int clicks = 0;
  bool stateSeen = false;
  box.SetClickHandler([&](const EventArgs&) {
    ++clicks;
    stateSeen = box.Checked();
    return intptr_t{0};
  });
  const LPARAM on = MAKELPARAM(15, 15), off = MAKELPARAM(200, 150);
  SendMessageW(window, WM_MOUSEMOVE, 0, on);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, on);
  EXPECT_TRUE(box.IsPressed());
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, off);
  EXPECT_FALSE(box.IsPressed());
  SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, on);
  SendMessageW(window, WM_LBUTTONUP, 0, on);
  EXPECT_FALSE(box.Checked()) << "a press that left the control does not toggle";

  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, on);
  SendMessageW(window, WM_LBUTTONUP, 0, on);
  EXPECT_TRUE(box.Checked());
  EXPECT_GE(clicks, 1);
  EXPECT_TRUE(stateSeen) << "the click routine reads the new state";

  SendComponentMessage(box.GetComponentIndex(), window, WM_KEYDOWN, VK_SPACE, 0);
  SendComponentMessage(box.GetComponentIndex(), window, WM_KEYUP, VK_SPACE, 0);
  EXPECT_TRUE(box.Checked()) << "keys leave it";
}

TEST_F(CheckBoxTest, AnImageSetFillsItsMissingImagesAndFadesItsHover) {
  const ByteSet on = ArrowRightImage, off = CheckTickImage;
  CheckBox box;
  ASSERT_GE(box.Create(window, {.place = {.x = 10, .y = 10}}), 1);
  box.SetStateImageSet({.checkedNormal = on, .uncheckedNormal = off}, true);
  const CheckBoxImageSet set = box.GetStateImageSet();
  for (const ByteSet* image : {&set.checkedHover, &set.checkedPressed, &set.checkedDisabled})
    EXPECT_EQ(*image, on);
  for (const ByteSet* image : {&set.uncheckedHover, &set.uncheckedPressed, &set.uncheckedDisabled})
    EXPECT_EQ(*image, off);
  EXPECT_FALSE(box.Animated());
  EXPECT_EQ(box.Face(), kFaceDrawnBox);

  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(15, 15));
  EXPECT_TRUE(box.IsHovered());
  EXPECT_FALSE(box.Fades().empty()) << "the hover look fades in";
  Click(box);
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(box.AnimationTimerId(), 0u) << "no tick animation";
}

TEST_F(CheckBoxTest, TheDrawnBoxShowsTheRecolouredTickWhenChecked) {
  CheckBox box;
  ASSERT_GE(box.Create(window, {.place = {.x = 10, .y = 10}, .animated = false}), 1);
  MoveFormAwayFromPointer();
  auto tickPixels = [&] {
    const PixelBuffer surface = SurfaceOf(box);
    int accent = 0;
    // The tick lies in the box at (2, 6)-(15, 18) of a 25-pixel-high control.
    for (int y = 6; y < 18; ++y)
      for (int x = 2; x < 15; ++x) {
        const uint32_t p = surface.At(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (b > r + 80 && g > r + 80) ++accent;  // RGB(34, 202, 221): far more blue and green than red
      }
    return accent;
  };
  EXPECT_EQ(tickPixels(), 0);
  box.Checked(true);
  EXPECT_GT(tickPixels(), 8);
}

TEST_F(CheckBoxTest, RecolorImageTintsByDarknessAndLeavesWhiteAndClearPixels) {
  // A 4 x 1 row: black, white, mid grey, transparent.
  Gdiplus::GpBitmap* made = nullptr;
  ASSERT_EQ(Gdiplus::DllExports::GdipCreateBitmapFromScan0(4, 1, 0, PixelFormat32bppARGB, nullptr, &made), Gdiplus::Ok);
  const OwnedGdipBitmap row(made);
  const Gdiplus::ARGB pixels[] = {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0x00000000};
  for (int x = 0; x < 4; ++x) Gdiplus::DllExports::GdipBitmapSetPixel(row.get(), x, 0, pixels[x]);
  const ByteSet recoloured = RecolorImage(RGB(0, 0, 255), EncodeImage(row.get()));
  const PixelBuffer out = test::DecodeImage(recoloured);
  ASSERT_EQ(out.width, 4);
  EXPECT_EQ(out.At(0, 0), 0xFF0000FFu) << "black: the colour, opaque";
  EXPECT_EQ(out.At(1, 0), 0xFFFFFFFFu) << "white stays";
  EXPECT_EQ(out.At(2, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_NEAR(out.At(2, 0) >> 24, 127, 1) << "grey: half the cover";
  EXPECT_EQ(out.At(3, 0) >> 24, 0u) << "transparent stays";

  const ByteSet placeholder(kNoImagePlaceholder, kNoImagePlaceholder + 16);
  EXPECT_EQ(RecolorImage(std::nullopt, placeholder), RecolorImage());
  const PixelBuffer tick = test::DecodeImage(RecolorImage());
  EXPECT_EQ(tick.width, 13);
  EXPECT_EQ(tick.height, 12);
}

TEST_F(CheckBoxTest, TheSwitchLaysOutByStateAndDrawsImagesOnlyWhenBothAreGiven) {
  CheckBox toggle;
  ASSERT_GE(toggle.CreateSwitch(window, {.place = {.x = 10, .y = 10}}), 1);
  EXPECT_EQ(toggle.GetFont().colour, 0xFFFFFFu);
  struct Case {
    bool checked;
    RECT knob;
  } cases[] = {{true, {0, 0, 26, 26}}, {false, {39, 0, 65, 26}}};
  for (const Case& c : cases) {
    toggle.Checked(c.checked);
    EXPECT_EQ(toggle.AnimationTimerId(), 0u) << "the switch never animates";
    const RECT track = toggle.TrackRect(), knob = toggle.KnobRect();
    EXPECT_EQ(track.left, 5);
    EXPECT_EQ(track.top, 4);
    EXPECT_EQ(track.right, 60);
    EXPECT_EQ(track.bottom, 22);
    EXPECT_EQ(knob.left, c.knob.left);
    EXPECT_EQ(knob.right, c.knob.right);
  }

  // The track's free end, away from the knob and the caption: the state's colour, grey while
  // disabled.
  auto trackColour = [&](bool checked) {
    toggle.Checked(checked);
    const PixelBuffer surface = SurfaceOf(toggle);
    return checked ? surface.At(57, 13) : surface.At(8, 13);
  };
  auto channels = [](uint32_t p) { return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; };
  EXPECT_GT(channels(trackColour(true))[1], channels(trackColour(true))[0] + 60) << "green";
  EXPECT_GT(channels(trackColour(false))[0], channels(trackColour(false))[1] + 60) << "red";
  toggle.Disabled(1);
  for (bool checked : {true, false}) {
    const auto c = channels(trackColour(checked));
    EXPECT_LT(std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}), 12) << checked << ": grey";
  }
  toggle.Disabled(0);

  // One image alone keeps the drawn look; both make the switch an image.
  toggle.Checked(true);
  const PixelBuffer drawn = SurfaceOf(toggle);
  toggle.SetSwitchStyle({.onImage = CheckTickImage});
  toggle.Redraw();
  EXPECT_EQ(SurfaceOf(toggle).pixels, drawn.pixels);
  toggle.SetSwitchStyle({.onColor = RGB(0, 0, 255), .offImage = ArrowRightImage});
  toggle.Redraw();
  const PixelBuffer image = SurfaceOf(toggle);
  EXPECT_EQ(image.At(40, 20) >> 24, 0u) << "outside the 13 x 12 image";
  EXPECT_NE(image.pixels, drawn.pixels);

  // Hover and press draw but show nothing new.
  presenter.calls.clear();
  toggle.Paint(PaintReason::PointerOver);
  toggle.Paint(PaintReason::Pressed);
  EXPECT_TRUE(presenter.calls.empty());
}

TEST_F(CheckBoxTest, TheDestroyLeavesANewControlButTheCaptionFlags) {
  CheckBox box;
  ASSERT_GE(box.CreateImageButton(window, {.normalImage = CheckTickImage, .tip = "提示", .checked = true}), 1);
  EXPECT_EQ(box.Tip().GetWindow(), nullptr) << "made when the pointer first comes";
  EXPECT_EQ(box.Tip().GetToolCount(), 1);
  const RECT bounds = box.GetBounds();
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(bounds.left + 5, bounds.top + 5));
  const HWND tip = box.Tip().GetWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(box.Tip().GetToolCount(), 1);
  box.CloseComponent();
  EXPECT_FALSE(IsWindow(tip));
  EXPECT_FALSE(box.Tip().HasTips());
  EXPECT_EQ(box.Face(), kFaceDrawnBox);
  CheckBox second;
  ASSERT_GE(second.Create(window, {.captionFormatFlags = 0x4000}), 1);
  second.CloseComponent();
  EXPECT_EQ(second.CaptionFormatFlags(), 0x4000);
  EXPECT_FALSE(second.Animated());
}

}  // namespace
