#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/text.h"
#include "control_fixture.h"
#include "support/pixels.h"
#include "ui/controls/link_label.h"
#include "ui/core/component_registry.h"
#include "ui/drawing/argb_color.h"
#include "ui/forms/form_composition.h"

namespace {

using test::ControlTest;
using test::PixelBuffer;

std::vector<std::wstring> opened;

HINSTANCE WINAPI RecordShellOpen(HWND, LPCWSTR, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
  opened.emplace_back(file ? file : L"");
  return reinterpret_cast<HINSTANCE>(42);
}

constexpr COLORREF kFontColor = RGB(0, 160, 0);
constexpr COLORREF kGlowColor = RGB(255, 255, 0);
constexpr char kTarget[] = "https://example.com/page";

// A pixel's colour with the premultiplication undone.
COLORREF Unpremultiplied(uint32_t pixel) {
  const int alpha = static_cast<int>(pixel >> 24);
  if (alpha == 0) return 0;
  auto channel = [&](int shift) { return std::min(255, static_cast<int>((pixel >> shift) & 0xFF) * 255 / alpha); };
  return RGB(channel(16), channel(8), channel(0));
}

bool Near(COLORREF a, COLORREF b, int tolerance = 6) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Solid pixels of the colour: the caption's ink when the text is drawn without smoothing.
int CountInk(const PixelBuffer& picture, COLORREF color) {
  int count = 0;
  for (uint32_t pixel : picture.pixels)
    if ((pixel >> 24) >= 200 && Near(Unpremultiplied(pixel), color)) ++count;
  return count;
}

class LinkLabelTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    opened.clear();
    SetShellOpenRoutineForTesting(RecordShellOpen);
    ASSERT_TRUE(CreateForm());
  }
  void TearDown() override {
    ControlTest::TearDown();
    SetShellOpenRoutineForTesting(nullptr);
  }
  // A link at (10, 10), 150 x 25, whose caption is drawn in solid pixels.
  std::unique_ptr<LinkLabel> MakeLink(LinkLabelCreateOptions options = {}) {
    options.place.x = 10, options.place.y = 10;
    if (options.caption.empty()) options.caption = "Link link";
    if (options.target.empty()) options.target = kTarget;
    auto link = std::make_unique<LinkLabel>();
    link->Create(window, options);
    link->SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
    link->SetFont({.colour = kFontColor, .size = 18});
    return link;
  }
  PixelBuffer Surface(const LinkLabel& link) {
    GdiFlush();
    return test::ReadDibPixels(entry()->Component(link.GetComponentIndex())->surface.Bitmap());
  }
  intptr_t Mouse(UINT message, int x, int y, WPARAM keys = 0) {
    return SendMessageW(window, message, keys, MAKELPARAM(x, y));
  }
  void Click() {
    Mouse(WM_MOUSEMOVE, 30, 20);
    Mouse(WM_LBUTTONDOWN, 30, 20, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 30, 20);
  }
  void MoveAway() { Mouse(WM_MOUSEMOVE, 250, 150); }
};

TEST_F(LinkLabelTest, CreationRefusesForeignWindowsHappensOnceAndTakesItsDefaults) {
  LinkLabel stray;
  EXPECT_EQ(stray.Create(GetDesktopWindow()), 0);

  LinkLabel link;
  const int index = link.Create(window, {.caption = "x", .target = kTarget});
  ASSERT_GE(index, 1);
  EXPECT_EQ(link.Create(window, {.place = {.x = 50}}), index);
  EXPECT_EQ(link.Left(), 0);
  EXPECT_EQ(GetComponentKind(window, index), kKindLinkLabel);
  EXPECT_EQ(link.Width(), 150);
  EXPECT_EQ(link.Height(), 25);
  EXPECT_EQ(link.HotColor(), RGB(49, 106, 197));
  EXPECT_EQ(link.VisitedColor(), RGB(128, 0, 0));
  EXPECT_EQ(link.Target(), kTarget);
  EXPECT_FALSE(link.IsVisited());
  EXPECT_EQ(link.GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));
}

TEST_F(LinkLabelTest, TheFrameComesFromTheStyleElseThePlainFrame) {
  StatePainter configured;
  ASSERT_TRUE(configured.SetColorMode(ColorToArgb(RGB(90, 90, 90)), 0, 0, 0, 0, 3, 6));
  StatePainter unconfigured;
  struct Case {
    const char* name;
    bool frame;
    const StatePainter* style;
    int border, radius;
  } cases[] = {
      {"style", true, &configured, 3, 6},
      {"plain frame", true, &unconfigured, 2, 0},
      {"plain frame, no style", true, nullptr, 2, 0},
      {"none", false, &unconfigured, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkLabel link;
    const int index = link.Create(window, {.frame = c.frame, .style = c.style});
    ASSERT_GE(index, 1);
    EXPECT_EQ(link.BorderWidth(), c.border);
    EXPECT_EQ(link.CornerRadius(), c.radius);
    EXPECT_EQ(entry()->Component(index)->BorderWidth(), c.border);
    EXPECT_EQ(entry()->Component(index)->CornerRadius(), c.radius);
    link.CloseComponent();
  }
}

TEST_F(LinkLabelTest, AClickAsksTheRoutineAndOpensOnlyOnAnAnswerOfOne) {
  struct Case {
    const char* name;
    bool routine;
    intptr_t answer;
    int enableClick;
    bool opens;
    int routineCalls;
  } cases[] = {
      {"no routine", false, 0, 1, true, 0},
      {"routine answers 1", true, 1, 1, true, 1},
      {"routine answers 0", true, 0, 1, false, 1},
      {"routine answers 2", true, 2, 1, false, 1},
      {"clicks off", true, 1, 0, false, 0},
      {"clicks off by 2", false, 0, 2, false, 0},
      {"clicks on by 3", false, 0, 3, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    auto link = MakeLink();
    int routineCalls = 0, formClicks = 0;
    EventArgs seen;
    if (c.routine)
      link->SetLinkClickHandler([&](const EventArgs& args) {
        ++routineCalls;
        seen = args;
        return c.answer;
      });
    link->SetClickHandler([&](const EventArgs&) { return ++formClicks, intptr_t{0}; });
    EXPECT_EQ(link->EnableClick(c.enableClick), (c.enableClick & 1) == 0);
    Click();
    EXPECT_EQ(routineCalls, c.routineCalls);
    if (routineCalls) {
      EXPECT_EQ(seen.Items(), (std::vector<intptr_t>{reinterpret_cast<intptr_t>(window), link->GetComponentIndex()}));
    }
    EXPECT_EQ(formClicks, 1) << "the form's click event reaches the application";
    EXPECT_EQ(link->IsVisited(), c.opens);
    EXPECT_EQ(opened, c.opens ? std::vector<std::wstring>{L"https://example.com/page"} : std::vector<std::wstring>{});
    MoveAway();
    link->CloseComponent();
  }
}

TEST_F(LinkLabelTest, TheCaptionColourFollowsHoverAndVisit) {
  constexpr COLORREF kHot = RGB(49, 106, 197), kVisited = RGB(128, 0, 0);
  for (bool glow : {false, true}) {
    SCOPED_TRACE(glow ? "glowing" : "plain");
    auto link = MakeLink({.target = "about:none"});
    if (glow) link->SetFont({.size = 18, .glowOn = true, .glowColour = kGlowColor, .glowRadius = 2});
    link->Target("");
    link->Redraw();
    auto shows = [&](COLORREF expected, const char* state) {
      SCOPED_TRACE(state);
      const PixelBuffer surface = Surface(*link);
      for (COLORREF color : {kFontColor, kHot, kVisited}) {
        if (color == expected) EXPECT_GT(CountInk(surface, color), 20);
        else EXPECT_EQ(CountInk(surface, color), 0);
      }
    };
    shows(kFontColor, "normal");
    Mouse(WM_MOUSEMOVE, 30, 20);
    EXPECT_TRUE(link->IsLinkHot());
    shows(kHot, "hot");
    MoveAway();
    EXPECT_FALSE(link->IsLinkHot());
    shows(kFontColor, "left");

    // An empty target: the click marks the link and opens nothing.
    Click();
    EXPECT_TRUE(link->IsVisited());
    EXPECT_TRUE(opened.empty());
    shows(kHot, "visited, still hot");
    MoveAway();
    shows(kVisited, "visited");
    Mouse(WM_MOUSEMOVE, 30, 20);
    shows(kHot, "visited, hot again");
    MoveAway();
    link->CloseComponent();
  }
}

TEST_F(LinkLabelTest, OpenMarksAndRepaintsOnceButOpensEveryTime) {
  auto link = MakeLink();
  presenter.calls.clear();
  EXPECT_EQ(link->Open(), 1);
  EXPECT_TRUE(link->IsVisited());
  PresentPendingNow();
  const size_t presents = presenter.calls.size();
  EXPECT_GE(presents, 1u);
  EXPECT_EQ(link->Open(), 1);
  PresentPendingNow();
  EXPECT_EQ(presenter.calls.size(), presents) << "no repaint for a visited link";
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(LinkLabelTest, SetColorsStoresWhatIsGivenAndRedraws) {
  auto link = MakeLink();
  presenter.calls.clear();
  link->SetColors(std::nullopt, RGB(1, 2, 3));
  EXPECT_EQ(link->GetFont().colour, kFontColor);
  EXPECT_EQ(link->HotColor(), RGB(1, 2, 3));
  EXPECT_EQ(link->VisitedColor(), RGB(128, 0, 0));
  PresentPendingNow();
  EXPECT_FALSE(presenter.calls.empty());
  link->SetColors(RGB(200, 0, 200), std::nullopt, RGB(4, 5, 6));
  EXPECT_EQ(link->GetFont().colour, RGB(200, 0, 200));
  EXPECT_EQ(link->VisitedColor(), RGB(4, 5, 6));
  EXPECT_GT(CountInk(Surface(*link), RGB(200, 0, 200)), 20);
}

TEST_F(LinkLabelTest, TheRenderingHintIsTakenAtTheNextPaint) {
  auto link = MakeLink();
  presenter.calls.clear();
  link->SetTextRenderingHint(0);
  EXPECT_EQ(link->TextRenderingHint(), 0);
  EXPECT_TRUE(presenter.calls.empty()) << "setting a hint does not repaint";
  link->Redraw();
  EXPECT_EQ(link->TextRenderingHint(), Gdiplus::TextRenderingHintAntiAliasGridFit);
}

// A reset, and a destroy, take the link back to a new link's colours, frame, target and
// states; the application's switches (click routine, rendering hint, clicks off) stay.
TEST_F(LinkLabelTest, ResetAndDestructionLeaveANewLinkButKeepItsSwitches) {
  const LinkLabel unmade;
  auto link = MakeLink({.hotColor = RGB(200, 0, 200), .visitedColor = RGB(0, 0, 200), .frame = true,
                        .frameColor = RGB(255, 0, 0)});
  link->ExtraText("second");
  EXPECT_EQ(link->ExtraText(), "second");
  link->Open();
  link->SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixel);
  link->EnableClick(0);
  ASSERT_GT(Surface(*link).AlphaAt(148, 12), 0) << "the frame";
  EXPECT_EQ(link->ResetLink(), "");
  EXPECT_EQ(link->HotColor(), unmade.HotColor());
  EXPECT_EQ(link->VisitedColor(), unmade.VisitedColor());
  EXPECT_FALSE(link->IsVisited());
  EXPECT_EQ(link->Target(), "");
  EXPECT_EQ(link->ExtraText(), "");
  EXPECT_EQ(link->TextRenderingHint(), Gdiplus::TextRenderingHintSingleBitPerPixel);
  EXPECT_TRUE(link->EnableClick(0)) << "clicks stay off";
  // Hot, it shows a new link's hot colour, and no frame.
  Mouse(WM_MOUSEMOVE, 30, 20);
  ASSERT_TRUE(link->IsLinkHot());
  EXPECT_GT(CountInk(Surface(*link), unmade.HotColor()), 20);
  const PixelBuffer hot = Surface(*link);
  int beyondCaption = 0;
  for (int y = 0; y < hot.height; ++y)
    for (int x = 110; x < hot.width; ++x) beyondCaption += hot.AlphaAt(x, y) != 0;
  EXPECT_EQ(beyondCaption, 0) << "no frame";
  MoveAway();
  link->CloseComponent();

  int asked = 0;
  auto destroyed = MakeLink();
  destroyed->SetLinkClickHandler([&](const EventArgs&) { return ++asked, intptr_t{1}; });
  destroyed->Open();
  destroyed->CloseComponent();
  ASSERT_GE(destroyed->Create(window, {.place = {.x = 10, .y = 10}, .caption = "Link link"}), 1);
  EXPECT_FALSE(destroyed->IsVisited());
  EXPECT_EQ(destroyed->HotColor(), unmade.HotColor());
  Click();
  EXPECT_EQ(asked, 1) << "the click routine stays";
  EXPECT_TRUE(destroyed->IsVisited());
}

TEST_F(LinkLabelTest, ThePlainFrameAndBackgroundPixels) {
  struct Case {
    const char* name;
    int32_t backColor;
    int backAlpha;
    bool frame;
    // Probes of the surface at (x, y): expected colour and alpha.
    struct Probe {
      int x, y;
      COLORREF color;
      int alpha;
    } probes[4];
  } cases[] = {
      {"framed on blue",
       RGB(0, 0, 255),
       255,
       true,
       {{1, 1, 0, 0}, {2, 12, RGB(153, 0, 105), 255}, {3, 12, RGB(150, 150, 255), 255}, {4, 12, RGB(0, 0, 255), 255}}},
      {"no colour: no background at any alpha", kNoBackColor, 100, false,
       {{1, 1, 0, 0}, {75, 12, 0, 0}, {148, 23, 0, 0}, {10, 12, 0, 0}}},
      {"a colour fills at its alpha",
       RGB(255, 255, 255),
       100,
       false,
       {{1, 1, RGB(255, 255, 255), 100}, {75, 12, RGB(255, 255, 255), 100}, {148, 23, RGB(255, 255, 255), 100},
        {10, 12, RGB(255, 255, 255), 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkLabel link;
    ASSERT_GE(link.Create(window, {.backColor = c.backColor, .backAlpha = c.backAlpha, .frame = c.frame,
                                   .frameColor = RGB(255, 0, 0)}),
              1);
    link.Redraw();
    const PixelBuffer surface = Surface(link);
    for (const auto& probe : c.probes) {
      SCOPED_TRACE(testing::Message() << "at " << probe.x << "," << probe.y);
      EXPECT_NEAR(surface.AlphaAt(probe.x, probe.y), probe.alpha, 3);
      if (probe.alpha > 0) {
        const COLORREF seen = Unpremultiplied(surface.At(probe.x, probe.y));
        EXPECT_TRUE(Near(seen, probe.color, 8)) << std::hex << seen;
      }
    }
    link.CloseComponent();
  }
}

TEST_F(LinkLabelTest, ThePlainFrameInsetsTheCaption) {
  // The caption's ink box: its right edge is measured, away from the frame's left lines.
  auto inkBox = [&](bool frame) {
    auto link = MakeLink({.caption = "HH", .frame = frame, .frameColor = RGB(255, 0, 0)});
    link->Redraw();
    const PixelBuffer surface = Surface(*link);
    RECT box{surface.width, surface.height, -1, -1};
    for (int y = 0; y < surface.height; ++y)
      for (int x = 0; x < surface.width; ++x)
        if ((surface.At(x, y) >> 24) >= 200 && Near(Unpremultiplied(surface.At(x, y)), kFontColor)) {
          box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x);
          box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y);
        }
    link->CloseComponent();
    return box;
  };
  const RECT plain = inkBox(false), framed = inkBox(true);
  ASSERT_GT(plain.right, 10);
  EXPECT_EQ(framed.right, plain.right + 2);
  EXPECT_EQ(framed.bottom - framed.top, plain.bottom - plain.top) << "centred in the same height";
}

}  // namespace

namespace {

// Three links as a person sees them: normal, hot under the pointer, and visited.
TEST_F(LinkLabelTest, Screenshot) {
  ASSERT_TRUE(CreateForm(true, 220, 130));
  form->SetBackground({.color = RGB(245, 247, 250), .alpha = 255});
  const char* const captions[] = {"打开官方网站", "查看更新说明", "已访问的链接"};
  std::vector<std::unique_ptr<LinkLabel>> links;
  for (int n = 0; n < 3; ++n) {
    auto link = std::make_unique<LinkLabel>();
    link->Create(window, {.place = {.x = 20, .y = 15 + 35 * n}, .caption = captions[n], .target = kTarget});
    link->SetFont({.colour = RGB(40, 40, 40), .size = 14});
    links.push_back(std::move(link));
  }
  links[2]->Open();
  Mouse(WM_MOUSEMOVE, 40, 15 + 35 + 12);
  ASSERT_TRUE(links[1]->IsLinkHot());

  const MemoryDc composed = ComposeWindowImage(window);
  ASSERT_TRUE(composed);
  GdiFlush();
  const PixelBuffer picture = test::ReadDibPixels(composed.Bitmap());
  test::SaveScreenshot(picture, "link_labels");

  // Each caption's darkest ink is its colour: grey, the hot blue, the visited red.
  auto ink = [&](int n) {
    uint32_t darkest = 0xFFFFFF;
    int darkestSum = 3 * 255;
    for (int y = 15 + 35 * n; y < 40 + 35 * n; ++y)
      for (int x = 20; x < 170; ++x) {
        const uint32_t pixel = picture.At(x, y);
        const int sum = static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
        if (sum < darkestSum) darkestSum = sum, darkest = pixel & 0xFFFFFF;
      }
    return darkest;
  };
  const uint32_t normal = ink(0), hot = ink(1), visited = ink(2);
  EXPECT_TRUE(Near(RGB(normal >> 16 & 0xFF, normal >> 8 & 0xFF, normal & 0xFF),
                   RGB(normal & 0xFF, normal & 0xFF, normal & 0xFF), 12))
      << std::hex << normal << ": the font's grey";
  EXPECT_GT(hot & 0xFF, (hot >> 16 & 0xFF) + 60) << std::hex << hot << ": blue";
  EXPECT_GT(visited >> 16 & 0xFF, (visited & 0xFF) + 60) << std::hex << visited << ": red";
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
