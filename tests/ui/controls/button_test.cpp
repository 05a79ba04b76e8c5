#include "ui/controls/button.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "control_fixture.h"
#include "support/pixels.h"
#include "ui/core/component_registry.h"
#include "ui/drawing/image_samples.h"
#include "ui/forms/form_composition.h"

namespace {

using test::ControlTest;
using test::PixelBuffer;

const ByteSet kRedImage = test::MakeSolidPng(20, 12, 0xFFFF0000);
const ByteSet kGreenImage = test::MakeSolidPng(20, 12, 0xFF00FF00);
const ByteSet kBlueImage = test::MakeSolidPng(20, 12, 0xFF0000FF);
const ByteSet kGreyImage = test::MakeSolidPng(20, 12, 0xFF808080);
const ByteSet kFaceImage = test::MakeSolidPng(12, 12, 0xFFE08020);

// The three kinds of button, each in a rectangle of its own on a form.
enum class Kind { kPlain, kStyled, kImage };

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::kPlain: return "plain";
    case Kind::kStyled: return "styled";
    case Kind::kImage: return "image";
  }
  return "";
}

class ButtonTest : public ControlTest {
 protected:
  std::unique_ptr<Button> Make(Kind kind, int x, int y, const std::string& caption = "开始") {
    auto button = std::make_unique<Button>();
    switch (kind) {
      case Kind::kPlain:
        button->CreatePlain(window, {.place = {.x = x, .y = y, .width = 80, .height = 30}, .caption = caption,
                                     .faceImage = kFaceImage, .faceColor = RGB(40, 90, 200), .plainFrame = true});
        break;
      case Kind::kStyled:
        button->CreateStyled(window, {.place = {.x = x, .y = y, .width = 80, .height = 30}, .caption = caption,
                                      .tip = "提示"});
        break;
      case Kind::kImage:
        button->CreateImage(window, {.place = {.x = x, .y = y, .width = 80, .height = 30}, .normalImage = kRedImage,
                                     .hoverImage = kGreenImage, .pressedImage = kBlueImage,
                                     .disabledImage = kGreyImage, .caption = caption});
        break;
    }
    return button;
  }

  PixelBuffer Surface(const Button& button) {
    GdiFlush();
    return test::ReadDibPixels(entry()->Component(button.GetComponentIndex())->surface.Bitmap());
  }

  // Runs the fade timer's ticks by hand until the fades end.
  static void RunFades(Button& button) {
    for (int tick = 0; tick < 20 && button.FadeTimerId() != 0; ++tick)
      button.OnFadeTimer(nullptr, WM_TIMER, button.FadeTimerId(), 0);
    EXPECT_EQ(button.FadeTimerId(), 0u);
  }

  intptr_t Mouse(UINT message, int x, int y, WPARAM keys = 0) {
    return SendMessageW(window, message, keys, MAKELPARAM(x, y));
  }
};

TEST_F(ButtonTest, CreationRefusesForeignWindowsHappensOnceAndTakesItsDefaults) {
  ASSERT_TRUE(CreateForm());
  Button stray;
  EXPECT_EQ(stray.CreatePlain(GetDesktopWindow(), {}), 0);
  EXPECT_FALSE(stray.IsCreated());

  // A plain frame brings the hover effect with it.
  struct PlainCase {
    bool plainFrame, hoverEffect, expectedHover;
  };
  for (const PlainCase c : {PlainCase{true, false, true}, PlainCase{false, false, false}, PlainCase{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << "frame " << c.plainFrame << " hover " << c.hoverEffect);
    Button button;
    const int index = button.CreatePlain(window, {.faceColor = RGB(1, 2, 3), .hoverEffect = c.hoverEffect,
                                                  .plainFrame = c.plainFrame});
    ASSERT_GE(index, 1);
    EXPECT_EQ(button.HoverEffect(), c.expectedHover);
    EXPECT_EQ(button.PlainFrame(), c.plainFrame);
    EXPECT_EQ(button.Mode(), kFacePlain);
    EXPECT_EQ(button.Width(), 60);
    EXPECT_EQ(button.Height(), 25);
    EXPECT_EQ(button.BackColor(), RGB(1, 2, 3));
    EXPECT_EQ(GetComponentKind(window, index), kKindPlainButton);
    EXPECT_EQ(button.CreateStyled(window, {.place = {.width = 99}}), index) << "created once";
    EXPECT_EQ(button.Mode(), kFacePlain);
    EXPECT_EQ(button.Width(), 60);
  }

  // A style left blank is the default style; a corner radius fills in only a missing one.
  ButtonStyle own = MakeDefaultButtonStyle();
  own.normal.fillColor = 0x123456;
  own.cornerRadius = 0;
  ButtonStyle ownRounded = own;
  ownRounded.cornerRadius = 9;
  struct StyledCase {
    std::optional<ButtonStyle> style;
    int cornerRadius;
    int32_t expectedFill, expectedRadius;
  };
  const StyledCase styled[] = {
      {std::nullopt, 0, 0xECECEC, 3},
      {std::nullopt, 6, 0xECECEC, 6},
      {ButtonStyle{}, 7, 0xECECEC, 7},
      {own, 5, 0x123456, 5},
      {ownRounded, 5, 0x123456, 9},
  };
  for (const StyledCase& c : styled) {
    SCOPED_TRACE(c.cornerRadius);
    Button button;
    ASSERT_GE(button.CreateStyled(window, {.style = c.style, .cornerRadius = c.cornerRadius}), 1);
    EXPECT_EQ(button.Mode(), kFaceStyled);
    EXPECT_EQ(button.Style().normal.fillColor, c.expectedFill);
    EXPECT_EQ(button.Style().cornerRadius, c.expectedRadius);
  }

  // An image button takes the normal image's size and image for what is not given.
  Button sized;
  ASSERT_GE(sized.CreateImage(window, {.normalImage = kRedImage, .pressedImage = kBlueImage, .caption = "x"}), 1);
  EXPECT_EQ(sized.Width(), 20);
  EXPECT_EQ(sized.Height(), 12);
  EXPECT_EQ(sized.GetStateImages().hover, kRedImage);
  EXPECT_EQ(sized.GetStateImages().pressed, kBlueImage);
  EXPECT_EQ(sized.GetStateImages().disabled, kRedImage);
  EXPECT_TRUE(sized.CaptionOnImage());
  EXPECT_EQ(sized.BackColor(), kNoBackColor);
  Button empty;
  ASSERT_GE(empty.CreateImage(window, {}), 1);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
  EXPECT_FALSE(empty.CaptionOnImage());
}

TEST_F(ButtonTest, StateImagesChangeOnlyInImageMode) {
  ASSERT_TRUE(CreateForm());
  for (const Kind kind : {Kind::kPlain, Kind::kStyled}) {
    auto button = Make(kind, 10, 10);
    EXPECT_FALSE(button->SetStateImages({.normal = kGreenImage}));
    EXPECT_TRUE(button->GetStateImages().normal.empty()) << NameOf(kind);
  }
  auto image = Make(Kind::kImage, 10, 10);
  ASSERT_TRUE(image->SetStateImages(kGreenImage, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_EQ(image->GetStateImages().normal, kGreenImage);
  EXPECT_EQ(image->GetStateImages().hover, kGreenImage) << "kept";
  RunFades(*image);
  EXPECT_EQ(Surface(*image).At(5, 5), 0xFF00FF00u) << "the new normal image shows";
}

TEST_F(ButtonTest, SpaceReleasedOnTheFocusedButtonClicksWithoutChangingTheFace) {
  ASSERT_TRUE(CreateForm());
  auto button = Make(Kind::kStyled, 20, 20);
  std::vector<std::vector<intptr_t>> clicks;
  button->SetClickHandler([&](const EventArgs& args) -> intptr_t {
    clicks.push_back(args.Items());
    return 1;
  });
  ASSERT_TRUE(button->SetFocus(false));
  const PixelBuffer before = Surface(*button);

  SendMessageW(window, WM_KEYUP, 'A', 0);
  EXPECT_TRUE(clicks.empty()) << "another key clicks nothing";
  SendMessageW(window, WM_KEYUP, VK_SPACE, 0);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (std::vector<intptr_t>{reinterpret_cast<intptr_t>(window), button->GetComponentIndex()}));
  EXPECT_EQ(button->FadeTimerId(), 0u);
  EXPECT_EQ(Surface(*button).pixels, before.pixels);
}

// Through the form's own mouse handling: enter fades in the hot look, leave fades back to the
// normal look (the very picture a full repaint gives, so no stray white on a plain face),
// a press shows the pressed look at once, and the release fades back to the hot look and
// clicks. A disabled button neither fades nor shows a pressed look.
TEST_F(ButtonTest, FaceFollowsEnterLeavePressAndRelease) {
  for (const Kind kind : {Kind::kPlain, Kind::kStyled, Kind::kImage}) {
    SCOPED_TRACE(NameOf(kind));
    ASSERT_TRUE(CreateForm());
    auto button = Make(kind, 40, 40);
    int clicks = 0;
    button->SetClickHandler([&](const EventArgs&) -> intptr_t { return ++clicks; });
    button->Redraw();
    const PixelBuffer normal = Surface(*button);
    button->Paint(PaintReason::PointerOver);
    const PixelBuffer hot = Surface(*button);
    button->Paint(PaintReason::Pressed);
    const PixelBuffer pressed = Surface(*button);
    button->Redraw();
    EXPECT_NE(hot.pixels, normal.pixels);
    EXPECT_NE(pressed.pixels, normal.pixels);
    EXPECT_NE(pressed.pixels, hot.pixels);

    Mouse(WM_MOUSEMOVE, 60, 50);
    ASSERT_NE(button->FadeTimerId(), 0u) << "entering starts a fade";
    const PixelBuffer firstFrame = Surface(*button);
    EXPECT_NE(firstFrame.pixels, normal.pixels);
    EXPECT_NE(firstFrame.pixels, hot.pixels);
    RunFades(*button);
    EXPECT_EQ(Surface(*button).pixels, hot.pixels);

    Mouse(WM_MOUSEMOVE, 5, 5);
    RunFades(*button);
    EXPECT_EQ(Surface(*button).pixels, normal.pixels) << "left";

    Mouse(WM_MOUSEMOVE, 60, 50);
    Mouse(WM_LBUTTONDOWN, 60, 50, MK_LBUTTON);
    EXPECT_EQ(button->FadeTimerId(), 0u) << "the press ends the running fade";
    EXPECT_EQ(Surface(*button).pixels, pressed.pixels);
    Mouse(WM_LBUTTONUP, 60, 50);
    EXPECT_EQ(clicks, 1);
    RunFades(*button);
    EXPECT_EQ(Surface(*button).pixels, hot.pixels) << "released";

    // A full repaint under the pointer shows the normal look.
    button->Redraw();
    EXPECT_EQ(Surface(*button).pixels, normal.pixels);

    Mouse(WM_MOUSEMOVE, 5, 5);
    RunFades(*button);
    button->Disabled(1);
    const PixelBuffer disabled = Surface(*button);
    Mouse(WM_MOUSEMOVE, 60, 50);
    EXPECT_EQ(button->FadeTimerId(), 0u) << "a disabled button does not fade";
    EXPECT_FALSE(button->RenderFace(true));
    EXPECT_EQ(Surface(*button).pixels, disabled.pixels);
  }
}

// A button keeps the faces its fades start from; whatever changes what a face looks like
// makes the next fade draw it again, so the fade ends in the face a repaint would draw.
TEST_F(ButtonTest, AFadeAfterAChangeEndsInTheChangedFace) {
  ButtonStyle otherStyle = MakeDefaultButtonStyle();
  otherStyle.hot.fillColor = 0x2040E0;
  otherStyle.hot.fillAlpha = 200;
  struct ChangeCase {
    const char* name;
    Kind kind;
    bool faceImage;  // the plain kind: with its face image, or the caption alone
    std::function<void(Button&)> change;
  };
  const ChangeCase cases[] = {
      {"caption", Kind::kStyled, false, [](Button& b) { b.Text("停止"); }},
      {"colours", Kind::kStyled, false, [](Button& b) { b.SetColors(0xFFFFFF); }},
      {"font colour", Kind::kStyled, false, [](Button& b) { b.SetFont({.colour = RGB(200, 0, 0)}); }},
      {"font size", Kind::kStyled, false, [](Button& b) { b.SetFont({.size = 16}); }},
      {"style", Kind::kStyled, false, [&](Button& b) { b.Style(otherStyle); }},
      {"width", Kind::kStyled, false, [](Button& b) { b.Width(110); }},
      {"caption alone", Kind::kPlain, false, [](Button& b) { b.Text("停止"); }},
      {"face image", Kind::kPlain, true, [](Button& b) { b.SetImage(kBlueImage); }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CreateForm());
    std::unique_ptr<Button> button;
    if (c.faceImage || c.kind != Kind::kPlain) {
      button = Make(c.kind, 40, 40);
    } else {
      button = std::make_unique<Button>();
      button->CreatePlain(window, {.place = {.x = 40, .y = 40, .width = 80, .height = 30}, .caption = "开始"});
    }
    button->Redraw();
    button->Paint(PaintReason::PointerOver);
    const PixelBuffer hotBefore = Surface(*button);
    button->Redraw();
    // Twice in and out: the second fades start from the kept faces.
    for (int pass = 0; pass < 2; ++pass) {
      Mouse(WM_MOUSEMOVE, 60, 50);
      RunFades(*button);
      Mouse(WM_MOUSEMOVE, 5, 5);
      RunFades(*button);
    }

    c.change(*button);
    button->Paint(PaintReason::PointerOver);
    const PixelBuffer hot = Surface(*button);
    button->Redraw();
    const PixelBuffer normal = Surface(*button);
    ASSERT_NE(hot.pixels, hotBefore.pixels) << "the change shows in the hot face";

    Mouse(WM_MOUSEMOVE, 60, 50);
    RunFades(*button);
    EXPECT_EQ(Surface(*button).pixels, hot.pixels) << "entered";
    Mouse(WM_MOUSEMOVE, 5, 5);
    RunFades(*button);
    EXPECT_EQ(Surface(*button).pixels, normal.pixels) << "left";
  }
}

// A styled button of any size of at least a pixel shows its face, whatever its radius, and
// the smoothed corner pixels its outline touches stay: its faces and fades keep to the pixels
// the face's figure touches, which follow its radius.
TEST_F(ButtonTest, StyledFacesOfEdgeSizesShowWhole) {
  const struct {
    int width, height, radius;
  } cases[] = {{1, 30, 0}, {30, 1, 0}, {1, 1, 0}, {2, 2, 0}, {29, 19, 100}, {80, 30, 0}, {80, 30, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " radius " << c.radius);
    ASSERT_TRUE(CreateForm());
    Button button;
    button.CreateStyled(window, {.place = {.x = 10, .y = 10, .width = c.width, .height = c.height}, .cornerRadius = c.radius});
    button.Redraw();
    const PixelBuffer face = Surface(button);
    int shown = 0;
    for (uint32_t pixel : face.pixels) shown += pixel >> 24 != 0;
    EXPECT_GE(shown, c.width * c.height * 8 / 10);
    EXPECT_NE(face.At(c.width / 2, c.height / 2) >> 24, 0u) << "the middle";
    if (c.width >= 20) {
      // The default corner (3): the outline's arc reaches into the corner pixel. A corner
      // of 20 lies far from it.
      EXPECT_EQ(face.At(0, 0) >> 24 != 0, c.radius == 0) << "the corner pixel";
      EXPECT_NE(face.At(8, 0) >> 24, 0u) << "a pixel on the arc of a corner of 20";
    }
  }
}

// A draw hook gets the canvas with the clip the paint gave it: the face's figure bounds the
// face alone. A whole paint cuts nothing away; a paint of a part keeps to the part.
TEST_F(ButtonTest, ADrawHookGetsTheCanvasWithoutTheFacesClip) {
  ASSERT_TRUE(CreateForm());
  Button button;
  button.CreateStyled(window, {.place = {.x = 10, .y = 10, .width = 80, .height = 30}, .caption = "开始",
                               .cornerRadius = 20});
  struct Seen {
    bool corner = false, beyondThePart = false;
  };
  std::vector<Seen> seen;  // at each drawing-finished notice
  button.SetDrawHook(
      [&](const EventArgs& args) -> intptr_t {
        const DrawHookArgs hook = DrawHookArgs::FromEventArgs(args);
        if (hook.code != static_cast<intptr_t>(DrawOpCode::Finished)) return 0;
        auto* graphics = reinterpret_cast<Gdiplus::GpGraphics*>(hook.graphics);
        BOOL corner = FALSE, beyond = FALSE;
        Gdiplus::DllExports::GdipIsVisiblePointI(graphics, 0, 0, &corner);
        Gdiplus::DllExports::GdipIsVisiblePointI(graphics, 60, 20, &beyond);
        seen.push_back({corner != FALSE, beyond != FALSE});
        return 0;
      },
      true);
  button.Redraw();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].corner) << "a whole paint: the corner outside the face's figure";
  EXPECT_TRUE(seen[0].beyondThePart);
  button.Invalidate(RECT{0, 0, 20, 20});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].corner) << "a part: its corner outside the face's figure";
  EXPECT_FALSE(seen[1].beyondThePart) << "a part: beyond it";
}

// The text the button's tool holds in its tip window.
std::wstring ToolText(const Button& button) {
  wchar_t text[64] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V1_SIZE;
  tool.hwnd = button.Tip().Owner();
  tool.uId = static_cast<UINT_PTR>(button.GetComponentIndex());
  tool.lpszText = text;
  SendMessageW(button.Tip().GetWindow(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
  return text;
}

// Most buttons never show their tip: its window, and the system library behind it, come when
// the pointer first enters the button, with the text the button holds by then.
TEST_F(ButtonTest, TipWindowComesWithThePointerAndGoesWithTheReset) {
  // An earlier test of the same process may have loaded the library; each runs alone in CTest.
  const bool libraryLoadedBefore = GetModuleHandleW(L"comctl32.dll") != nullptr;
  ASSERT_TRUE(CreateForm());
  auto styled = Make(Kind::kStyled, 30, 20);
  EXPECT_EQ(styled->Tip().GetWindow(), nullptr) << "not before the pointer comes";
  EXPECT_EQ(styled->Tip().GetToolCount(), 1) << "its tool waits for the window";
  if (!libraryLoadedBefore) {
    EXPECT_EQ(GetModuleHandleW(L"comctl32.dll"), nullptr) << "buttons with tips load no control library";
  }
  auto plain = Make(Kind::kPlain, 150, 20);
  EXPECT_FALSE(plain->Tip().HasTips());
  plain->SetTip("");
  EXPECT_FALSE(plain->Tip().HasTips()) << "an empty tip makes no tool";
  plain->SetTip("第一");
  plain->SetTip("第二");
  EXPECT_EQ(plain->Tip().GetWindow(), nullptr);
  EXPECT_EQ(plain->GetTip(), "第二");

  Mouse(WM_MOUSEMOVE, 190, 35);  // into the plain button
  ASSERT_NE(plain->Tip().GetWindow(), nullptr);
  EXPECT_NE(GetModuleHandleW(L"comctl32.dll"), nullptr);
  EXPECT_EQ(ToolText(*plain), L"第二");
  EXPECT_EQ(plain->Tip().GetToolCount(), 1);
  EXPECT_EQ(styled->Tip().GetWindow(), nullptr) << "the other button's tip still waits";

  static_assert(!std::is_copy_constructible_v<Button>, "a copy would share the tip window");

  plain->SetColors(RGB(9, 9, 9));
  EXPECT_EQ(plain->GetSecondColor(), RGB(9, 9, 9));
  const HWND tipWindow = plain->Tip().GetWindow();
  plain->ResetButton();
  EXPECT_FALSE(IsWindow(tipWindow));
  EXPECT_FALSE(plain->Tip().HasTips());
  EXPECT_EQ(plain->GetTip(), "");
  EXPECT_EQ(plain->GetColor(), 0u);
  EXPECT_FALSE(plain->PlainFrame());
  EXPECT_TRUE(plain->FaceImage().empty());
}

// The start button's case: its word changes while the pointer rests on it, and the tip that
// shows then has the new word without the pointer leaving first.
TEST_F(ButtonTest, ATipChangedUnderThePointerHoldsTheNewText) {
  ASSERT_TRUE(CreateForm());
  auto styled = Make(Kind::kStyled, 30, 20);
  Mouse(WM_MOUSEMOVE, 60, 30);  // the pointer enters: the tool gets its place and text
  EXPECT_EQ(ToolText(*styled), L"提示");
  styled->SetTip("暂停");
  EXPECT_EQ(ToolText(*styled), L"暂停");
  styled->SetTip("继续");
  EXPECT_EQ(ToolText(*styled), L"继续");
}

TEST_F(ButtonTest, ScreenshotOfEachKindInEachState) {
  constexpr int kCellW = 100, kCellH = 46;
  ASSERT_TRUE(CreateForm(true, 4 * kCellW + 20, 3 * kCellH + 20));
  std::vector<std::unique_ptr<Button>> buttons;
  int row = 0;
  for (const Kind kind : {Kind::kPlain, Kind::kStyled, Kind::kImage}) {
    for (int state = 0; state < 4; ++state) {
      auto button = Make(kind, 10 + state * kCellW + 10, 10 + row * kCellH + 8, NameOf(kind));
      if (state == 1) button->Paint(PaintReason::PointerOver);
      if (state == 2) button->Paint(PaintReason::Pressed);
      if (state == 3) button->Disabled(1);
      buttons.push_back(std::move(button));
    }
    ++row;
  }
  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "buttons");
  // The image row shows its four state images.
  const int imageRowY = 10 + 2 * kCellH + 8 + 3;
  const uint32_t expected[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
  for (int state = 0; state < 4; ++state)
    EXPECT_EQ(picture.RgbAt(10 + state * kCellW + 13, imageRowY), expected[state]) << state;
}

}  // namespace
