#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/window_properties.h"
#include "probe_component.h"
#include "support/test_windows.h"
#include "ui/core/component_registry.h"
#include "ui/core/cursor_samples.h"
#include "ui/core/input_helpers.h"
#include "ui/core/library_fixture.h"
#include "ui/drawing/state_painter.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

RECT workArea{0, 0, 1024, 728};
RECT TestWorkArea() { return workArea; }

class StateForm : public SkinForm {};

HCURSOR ClassCursor(HWND window) { return reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)); }

bool CursorAlive(HCURSOR cursor) {
  ICONINFO info{};
  if (!GetIconInfo(cursor, &info)) return false;
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return true;
}

// A .cur file of one 32 x 32, 32-bit image.
ByteSet CursorFileBytes() {
  const uint32_t imageSize = sizeof(BITMAPINFOHEADER) + 32 * 32 * 4 + 4 * 32;
  ByteSet file(6 + 16 + imageSize, 0x80);
  std::fill_n(file.begin(), 6 + 16, uint8_t{0});  // the directory; the pixels stay 0x80
  const uint16_t type = 2, count = 1, hot = 3;
  std::memcpy(&file[2], &type, 2);
  std::memcpy(&file[4], &count, 2);
  file[6] = 32;
  file[7] = 32;
  std::memcpy(&file[10], &hot, 2);
  std::memcpy(&file[12], &hot, 2);
  std::memcpy(&file[14], &imageSize, 4);
  const uint32_t offset = 22;
  std::memcpy(&file[18], &offset, 4);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = 32;
  header.biHeight = 64;
  header.biPlanes = 1;
  header.biBitCount = 32;
  std::memcpy(&file[offset], &header, sizeof header);
  return file;
}

class FormWindowStatesTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    workArea = RECT{0, 0, 1024, 728};
    SetWorkAreaRoutineForTesting(TestWorkArea);
    shadow.SetColorMode(0xFF000000, 0, 0, 0, 0, 2);
  }
  void TearDown() override {
    for (const auto& made : forms)
      if (HWND window = made->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    forms.clear();
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }

  StateForm* CreateForm(FormCreateOptions options = {}) {
    options.visible = options.visible.value_or(false);
    if (!options.x) options.x = 100;
    if (!options.y) options.y = 100;
    if (!options.width) options.width = 300;
    if (!options.height) options.height = 200;
    forms.push_back(std::make_unique<StateForm>());
    return forms.back()->Create(options) ? forms.back().get() : nullptr;
  }

  // Layered, with a shadow, rounded as asked.
  StateForm* CreateShadowedForm(bool rounded, int variant) {
    FormCreateOptions options;
    options.shadowStyle = &shadow;
    options.rounded = rounded;
    options.borderVariant = variant;
    return CreateForm(options);
  }

  StatePainter shadow;
  std::vector<std::unique_ptr<StateForm>> forms;
};

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// ---- Maximise, minimise, restore ----

TEST_F(FormWindowStatesTest, MaximisedLayeredShadowedFormLosesItsShadowMarginUntilRestored) {
  struct Case {
    const char* name;
    bool rounded;
    int variant;
    int maximizedBorder;
  };
  const Case cases[] = {
      {"rounded", true, 0, 3},
      {"rounded, one line", true, 1, 2},
      {"square", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateForm* form = CreateShadowedForm(c.rounded, c.variant);
    ASSERT_NE(form, nullptr);
    HWND window = form->WindowHandle();
    const int border = form->BorderWidth();
    const intptr_t property = ReadOwnProperty(window, kSkinBorderProperty);
    const RECT restored = WindowRect(window);

    form->Maximize();
    EXPECT_TRUE(form->IsMaximized());
    EXPECT_TRUE(IsZoomed(window));
    EXPECT_EQ(form->BorderWidth(), c.maximizedBorder);
    EXPECT_EQ(ReadOwnProperty(window, kSkinBorderProperty), c.maximizedBorder);
    EXPECT_EQ(form->Caption().state().textRect.top, std::max(c.maximizedBorder, 3) + 3) << "laid out again";

    form->Restore();
    EXPECT_FALSE(form->IsMaximized());
    EXPECT_FALSE(form->IsMinimized());
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_TRUE(SameRect(WindowRect(window), restored));
    EXPECT_EQ(form->BorderWidth(), border);
    EXPECT_EQ(ReadOwnProperty(window, kSkinBorderProperty), property);
  }
}

TEST_F(FormWindowStatesTest, RestoreWithoutMaximizeChangesNothing) {
  StateForm* form = CreateShadowedForm(true, 0);
  ASSERT_NE(form, nullptr);
  HWND window = form->WindowHandle();
  const int border = form->BorderWidth();
  const intptr_t property = ReadOwnProperty(window, kSkinBorderProperty);
  const RECT rect = WindowRect(window);
  const RECT text = form->Caption().state().textRect;

  form->Restore();
  EXPECT_EQ(form->BorderWidth(), border);
  EXPECT_EQ(ReadOwnProperty(window, kSkinBorderProperty), property);
  EXPECT_TRUE(SameRect(WindowRect(window), rect));
  EXPECT_TRUE(SameRect(form->Caption().state().textRect, text));
  EXPECT_FALSE(form->IsMaximized());
  EXPECT_FALSE(form->IsMinimized());
}

TEST_F(FormWindowStatesTest, MinimiseThenRestoreClearsBothStates) {
  StateForm* form = CreateForm();
  ASSERT_NE(form, nullptr);
  form->Minimize();
  EXPECT_TRUE(form->IsMinimized());
  EXPECT_TRUE(IsIconic(form->WindowHandle()));
  form->Restore();
  EXPECT_FALSE(form->IsMinimized());
  EXPECT_FALSE(form->IsMaximized());
  EXPECT_FALSE(IsIconic(form->WindowHandle()));
}

// Maximize goes through the system; the form's WM_GETMINMAXINFO answer places it.
TEST_F(FormWindowStatesTest, MaximisedFormCoversAWorkAreaAwayFromTheScreenCorner) {
  for (const RECT& area : {RECT{0, 40, 1024, 768}, RECT{60, 0, 1024, 768}}) {
    workArea = area;
    for (const bool layered : {true, false}) {
      SCOPED_TRACE(layered ? "layered" : "not layered");
      FormCreateOptions options;
      options.layered = layered;
      StateForm* form = CreateForm(options);
      ASSERT_NE(form, nullptr);
      form->Maximize();
      EXPECT_TRUE(SameRect(WindowRect(form->WindowHandle()), area))
          << WindowRect(form->WindowHandle()).left << "," << WindowRect(form->WindowHandle()).top;
    }
  }
}

TEST_F(FormWindowStatesTest, UnplacedFormIsCentredInAWorkAreaAwayFromTheScreenCorner) {
  workArea = RECT{100, 40, 1124, 768};
  FormCreateOptions options;
  options.x = std::nullopt;
  options.visible = false;
  options.width = 420;
  options.height = 300;
  forms.push_back(std::make_unique<StateForm>());
  ASSERT_NE(forms.back()->Create(options), nullptr);
  const RECT rect = WindowRect(forms.back()->WindowHandle());
  EXPECT_EQ(rect.left, 100 + (1024 - 420) / 2);
  EXPECT_EQ(rect.top, 40 + (728 - 300) / 2);
}

// ---- Moving, sizing and limits ----

TEST_F(FormWindowStatesTest, MoveAndResizeTakesWhatIsNotGivenAndKeepsTheMinimums) {
  struct Case {
    const char* name;
    std::optional<int> x, y, width, height;
    RECT expected;
  };
  const Case cases[] = {
      {"only x", 150, std::nullopt, std::nullopt, std::nullopt, {150, 100, 450, 300}},
      {"below the minimum width", std::nullopt, std::nullopt, 80, std::nullopt, {100, 100, 220, 300}},
      {"height of 30 or less", std::nullopt, std::nullopt, std::nullopt, 12, {100, 100, 400, 130}},
      {"everything", 10, 20, 500, 400, {10, 20, 510, 420}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateForm* form = CreateForm();
    ASSERT_NE(form, nullptr);
    form->SetSizeLimits(120);
    EXPECT_TRUE(form->MoveAndResize(c.x, c.y, c.width, c.height));
    EXPECT_TRUE(SameRect(WindowRect(form->WindowHandle()), c.expected));
    EXPECT_TRUE(SameRect(form->GetLocalBounds(), c.expected));
  }
  SkinForm windowless;
  EXPECT_FALSE(windowless.MoveAndResize(1, 2, 300, 200));
}

TEST_F(FormWindowStatesTest, FormBoundToItsOwnerMovesByAnOffsetFromIt) {
  StateForm* owner = CreateForm();
  ASSERT_NE(owner, nullptr);
  FormCreateOptions options;
  options.owner = owner->WindowHandle();
  options.boundToOwner = true;
  options.x = 5;
  options.y = 5;
  StateForm* bound = CreateForm(options);
  ASSERT_NE(bound, nullptr);

  EXPECT_TRUE(bound->MoveAndResize(10, 20));
  const RECT rect = WindowRect(bound->WindowHandle());
  EXPECT_EQ(rect.left, 100 + 10);
  EXPECT_EQ(rect.top, 100 + 20);
  const RegistryEntry* entry = RegistryEntryOf(owner->WindowHandle());
  ASSERT_NE(entry, nullptr);
  ASSERT_FALSE(entry->boundWindows.empty());
  EXPECT_EQ(entry->boundWindows[0].window, bound->WindowHandle());
  EXPECT_EQ(entry->boundWindows[0].xOffset, 10);
  EXPECT_EQ(entry->boundWindows[0].yOffset, 20);
}

TEST_F(FormWindowStatesTest, SizeLimitsSwitchOnAndAlwaysRewriteTheMaximum) {
  StateForm* form = CreateForm();
  ASSERT_NE(form, nullptr);
  form->SetSizeLimits(200, 100);
  const FormPlacement::State& sizing = form->Placement().state();
  EXPECT_TRUE(sizing.limitsOn);
  EXPECT_EQ(sizing.minWidth, 200);
  EXPECT_EQ(sizing.minHeight, 100);
  EXPECT_EQ(sizing.maxWidth, 1024);
  EXPECT_EQ(sizing.maxHeight, 728);

  form->SetSizeLimits(std::nullopt, std::nullopt, 640, 480);
  EXPECT_EQ(sizing.maxWidth, 640);
  workArea = RECT{0, 0, 800, 560};
  form->SetSizeLimits(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
  EXPECT_FALSE(sizing.limitsOn);
  EXPECT_EQ(sizing.minWidth, 200) << "kept";
  EXPECT_EQ(sizing.maxWidth, 800);
  EXPECT_EQ(sizing.maxHeight, 560);
}

// ---- Cursor ----

TEST_F(FormWindowStatesTest, StockCursorsAreSharedAndAnUnloadablePathKeepsTheCursor) {
  StateForm* form = CreateForm();
  ASSERT_NE(form, nullptr);
  HWND window = form->WindowHandle();
  const HCURSOR hand = LoadStockCursor(12);
  EXPECT_EQ(form->SetFormCursorFromBytes({12}), 1);
  EXPECT_EQ(form->FormCursor(), hand);
  EXPECT_EQ(ClassCursor(window), hand);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(ReadOwnProperty(window, kFormCursorProperty)), hand);

  EXPECT_EQ(form->SetFormCursor(0, "C:\\no such folder\\none.cur"), 0);
  EXPECT_EQ(form->FormCursor(), hand);

  EXPECT_EQ(form->SetFormCursor(9), 1);
  EXPECT_EQ(ClassCursor(window), LoadStockCursor(9));

  // Empty bytes: the form forgets its own cursor, the window keeps showing it.
  EXPECT_EQ(form->SetFormCursorFromBytes({}), 0);
  EXPECT_EQ(form->FormCursor(), nullptr);
  EXPECT_EQ(ClassCursor(window), LoadStockCursor(9));

  DestroyWindow(window);
  forms.clear();
  EXPECT_TRUE(CursorAlive(hand));
  EXPECT_TRUE(CursorAlive(LoadStockCursor(9)));
}

TEST_F(FormWindowStatesTest, CursorMadeFromBytesIsDestroyedOnceUnusedAndWithTheForm) {
  StateForm* form = CreateForm();
  ASSERT_NE(form, nullptr);
  HWND window = form->WindowHandle();
  const ByteSet bytes = CursorFileBytes();

  ASSERT_EQ(form->SetFormCursorFromBytes(bytes), 1);
  const HCURSOR first = form->FormCursor();
  EXPECT_EQ(ClassCursor(window), first);
  // Replaced while the mouse is away from the components: nothing uses the first any more.
  ASSERT_EQ(form->SetFormCursorFromBytes({12}), 1);
  EXPECT_FALSE(CursorAlive(first));

  // Over a component the class keeps the cursor it has, so that one stays.
  ASSERT_EQ(form->SetFormCursorFromBytes(bytes), 1);
  const HCURSOR second = form->FormCursor();
  test::ProbeComponent component;
  component.Add(window, RECT{0, 0, 20, 20});
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(form->GetHotComponent(), component.index());
  ASSERT_EQ(form->SetFormCursorFromBytes({3}), 1);
  EXPECT_EQ(ClassCursor(window), second);
  EXPECT_TRUE(CursorAlive(second));
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(150, 100));
  ASSERT_EQ(form->GetHotComponent(), 0);

  ASSERT_EQ(form->SetFormCursorFromBytes(bytes), 1);
  const HCURSOR third = form->FormCursor();
  EXPECT_FALSE(CursorAlive(second));
  EXPECT_TRUE(CursorAlive(third));
  DestroyWindow(window);
  forms.clear();
  EXPECT_FALSE(CursorAlive(third)) << "destroyed with the form";
  EXPECT_TRUE(CursorAlive(LoadStockCursor(12)));
}

TEST_F(FormWindowStatesTest, CursorFilesAreCheckedAndARefusedOneKeepsTheCursor) {
  StateForm* form = CreateForm();
  ASSERT_NE(form, nullptr);
  HWND window = form->WindowHandle();
  ASSERT_EQ(form->SetFormCursor(12), 1);
  const HCURSOR hand = LoadStockCursor(12);
  for (const test::NamedFile& hostile : test::HostileCursorFiles()) {
    const test::ScratchFile file(hostile.name, hostile.bytes);
    EXPECT_EQ(form->SetFormCursor(0, file.path()), 0) << hostile.what;
    EXPECT_EQ(form->FormCursor(), hand) << hostile.what;
    EXPECT_EQ(ClassCursor(window), hand) << hostile.what;
  }
  for (const test::NamedFile& good : test::WellFormedCursorFiles()) {
    const test::ScratchFile file(good.name, good.bytes);
    ASSERT_EQ(form->SetFormCursor(0, file.path()), 1) << good.what;
    const HCURSOR made = form->FormCursor();
    EXPECT_NE(made, hand) << good.what;
    EXPECT_EQ(ClassCursor(window), made) << good.what;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(made, &info)) << good.what;
    EXPECT_EQ(info.xHotspot, 3u) << good.what;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

// ---- Topmost ----

TEST_F(FormWindowStatesTest, TopmostSwitchesAndAnEmbeddedFormRefuses) {
  FormCreateOptions options;
  options.topmost = true;
  options.visible = true;
  StateForm* form = CreateForm(options);
  ASSERT_NE(form, nullptr);
  HWND window = form->WindowHandle();
  EXPECT_EQ(form->Topmost(), 1);
  EXPECT_EQ(form->Topmost(0), 0);
  EXPECT_EQ(form->Topmost(), 0);
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(form->Topmost(1), 1);
  EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_TRUE(form->SetTopmostOrder(false));
  EXPECT_EQ(form->Topmost(), 0);

  StateForm embedded;  // outlives its window
  test::TestWindow host;
  test::TestWindow child(100, 80, WS_CHILD | WS_VISIBLE, 0, {}, host.hwnd());
  ASSERT_EQ(embedded.TakeOverChildWindow(child.hwnd()), child.hwnd());
  EXPECT_EQ(embedded.Topmost(), 0);
  EXPECT_EQ(embedded.Topmost(1), 0);
  EXPECT_EQ(GetWindowLongPtrW(child.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

}  // namespace
