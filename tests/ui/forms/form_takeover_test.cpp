#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "../drawing/image_samples.h"
#include "app/shell/text.h"
#include "app/shell/window_properties.h"
#include "recording_presenter.h"
#include "ui/core/component_registry.h"
#include "ui/core/library_fixture.h"
#include "ui/core/library_window.h"
#include "ui/core/window_support.h"
#include "ui/drawing/memory_stream.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

namespace {

RECT TestWorkArea() { return RECT{0, 0, 1024, 728}; }

// A form whose records the tests read.
class ProbeForm : public SkinForm {
 public:
  bool PopupReparented() const { return IsPopupReparented(); }
  bool PaintSuppressed() const { return Painting().kept().paintSuppressed; }
};

// The window's own procedure: answers a private message of its own, and notes at its last
// message whether it runs as the window's procedure again and the library's marks are gone.
constexpr UINT kOwnMessage = WM_APP + 7;
constexpr LRESULT kOwnAnswer = 77;
struct OwnProcedureLog {
  int ownMessages = 0;
  bool backAtTheEnd = false;
  bool procedurePropertyGone = false;
};
OwnProcedureLog ownLog;

LRESULT CALLBACK OwnProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kOwnMessage) {
    ++ownLog.ownMessages;
    return kOwnAnswer;
  }
  if (message == WM_NCDESTROY) {
    ownLog.backAtTheEnd = GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(OwnProcedure);
    ownLog.procedurePropertyGone = GetPropW(window, kFormProcedureProperty) == nullptr;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Messages a foreign host got in the library's private range.
std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> hostMessages;
LRESULT CALLBACK RecordHostMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER && message < WM_APP) hostMessages.push_back({message, {wParam, lParam}});
  return DefWindowProcW(window, message, wParam, lParam);
}

constexpr wchar_t kOwnClass[] = L"TakeOverOwnWindow";
constexpr wchar_t kHostClass[] = L"TakeOverHostProbe";

void RegisterTestClasses() {
  for (const auto& [name, procedure] : {std::pair{kOwnClass, &OwnProcedure}, std::pair{kHostClass, &RecordHostMessages}}) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&windowClass);
  }
}

HWND MakeWindow(DWORD style, int x = 40, int y = 30, HWND parent = nullptr, const wchar_t* windowClass = kOwnClass,
                DWORD exStyle = 0) {
  return CreateWindowExW(exStyle, windowClass, L"旧窗口", style, x, y, 120, 90, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR ExStyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }
intptr_t Property(HWND window, const wchar_t* name) { return ReadOwnProperty(window, name); }
bool HasProperty(HWND window, const wchar_t* name) { return GetPropW(window, name) != nullptr; }
POINT TopLeft(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top};
}

FormCreateOptions Hidden(int x = 0, int y = 0) {
  FormCreateOptions options;
  options.visible = false;
  options.x = x;
  options.y = y;
  return options;
}

EmbedOptions InParent(HWND parent) {
  EmbedOptions options;
  options.parent = parent;
  return options;
}

class TakeOverTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetWorkAreaRoutineForTesting(TestWorkArea);
    RegisterTestClasses();
    ownLog = {};
    hostMessages.clear();
  }
  void TearDown() override {
    for (HWND window : windows)
      if (IsWindow(window)) DestroyWindow(window);
    for (SkinForm* each : {&form, &other})
      if (HWND window = each->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }
  HWND Keep(HWND window) {
    windows.push_back(window);
    return window;
  }

  std::vector<HWND> windows;
  ProbeForm form;
  ProbeForm other;
};

// ---- Taking over a top-level window ----

TEST_F(TakeOverTest, LayeredTakeOverStripsFramesAndEveryTakeOverAddsTheSystemMenuWithoutClippingChildren) {
  struct Case {
    DWORD style;
    bool layered;
    DWORD exStyle;
    bool mouseTransparent;
    DWORD expectedStyle;
    DWORD expectedExStyle;
  };
  constexpr DWORD kVisibleOverlapped = 0x16CE0000;
  const Case cases[] = {
      {kVisibleOverlapped, true, 0, false, 0x040A0000, WS_EX_LAYERED},
      {0x06CA0000, true, 0, false, 0x040A0000, WS_EX_LAYERED},
      {WS_POPUP | WS_MAXIMIZEBOX, true, 0, false, 0x040A0000, WS_EX_LAYERED},
      // Neither listed nor boxed: only the two bits change.
      {WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, true, 0, true, WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU,
       WS_EX_LAYERED | WS_EX_TRANSPARENT},
      // Already layered: mouse transparency is not added.
      {WS_POPUP | WS_CLIPSIBLINGS, true, WS_EX_LAYERED, true, WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU, WS_EX_LAYERED},
      // Not layered: the frame stays.
      {kVisibleOverlapped, false, 0, false, kVisibleOverlapped & ~WS_CLIPCHILDREN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.style << " layered " << c.layered);
    HWND window = MakeWindow(c.style, 40, 30, nullptr, kOwnClass, c.exStyle);
    ASSERT_NE(window, nullptr);
    TakeOverOptions options;
    options.layered = c.layered;
    options.mouseTransparent = c.mouseTransparent;
    ProbeForm taker;
    ASSERT_EQ(taker.TakeOverWindow(window, options), window);
    // Styles are 32 bits wide: on 32-bit Windows the top one makes the LONG_PTR negative.
    EXPECT_EQ(static_cast<DWORD>(StyleOf(window)), c.expectedStyle);
    EXPECT_EQ(static_cast<DWORD>(ExStyleOf(window)) & (WS_EX_LAYERED | WS_EX_TRANSPARENT), c.expectedExStyle);
    EXPECT_EQ(Property(window, kLayeredFormProperty), c.layered ? 1 : 0);
    EXPECT_EQ(taker.IsLayered(), c.layered);
    DestroyWindow(window);
  }
}

TEST_F(TakeOverTest, AShownWindowTakenOverAsLayeredIsPresentedAtOnceAHiddenOneWaitsForItsShow) {
  test::RecordingPresenter presenter;
  HWND shown = Keep(MakeWindow(WS_POPUP | WS_VISIBLE));
  HWND hidden = Keep(MakeWindow(WS_POPUP));
  {
    test::ScopedFormPresenter presenting{presenter};
    TakeOverOptions options;
    options.backgroundColor = 0x336699;
    ASSERT_EQ(form.TakeOverWindow(shown, options), shown);
    ASSERT_EQ(other.TakeOverWindow(hidden, options), hidden);
  }
  const auto layered = test::RecordingPresenter::Kind::kLayered;
  EXPECT_EQ(presenter.Count(layered, shown), 1u);
  EXPECT_EQ(presenter.Count(layered, hidden), 0u);
}

TEST_F(TakeOverTest, TakenOverWindowKeepsPlaceSizeAndTextAndTakesTheDefaults) {
  HWND window = Keep(MakeWindow(WS_POPUP, 40, 30));
  ASSERT_EQ(form.TakeOverWindow(window), window);

  EXPECT_TRUE(form.ClassName().empty());
  EXPECT_EQ(form.WindowHandle(), window);
  EXPECT_EQ(TopLeft(window).x, 40);
  EXPECT_EQ(TopLeft(window).y, 30);
  EXPECT_EQ(form.Placement().WindowWidth(), 120);
  EXPECT_EQ(form.Placement().WindowHeight(), 90);
  EXPECT_EQ(form.Left(), 40);
  EXPECT_EQ(form.Top(), 30);
  EXPECT_EQ(form.Text(), "旧窗口");
  EXPECT_TRUE(form.Painting().IsFirstShowPending());
  EXPECT_TRUE(form.Painting().IsPaintPending());
  EXPECT_TRUE(form.Caption().state().shown);
  EXPECT_EQ(form.CaptionHeight(), -1);
  EXPECT_EQ(form.Frame().kept().alpha, 0) << "border alpha 0 stays";
  EXPECT_EQ(form.GetBackgroundColor(), static_cast<int>(kNoColor));
  EXPECT_EQ(form.GetBackgroundAlpha(), 255);
  EXPECT_EQ(form.Draggable(), 1);
  EXPECT_EQ(form.Frame().kept().resizeBand, 3);
  EXPECT_EQ(form.Caption().state().fontSize, 13);
  EXPECT_EQ(form.Caption().state().glowColor, 0x808080u);

  const int index = form.RegistryIndex();
  ASSERT_GT(index, 0);
  EXPECT_EQ(RegistryIndexOf(window), index);
  EXPECT_EQ(ComponentRegistry->Entry(index)->window, window);
  EXPECT_EQ(FormOfWindow(window), &form);
  EXPECT_EQ(Property(window, kRegistryIndexProperty), index);
  EXPECT_EQ(Property(window, kCreatedByFormProperty), 1);
  EXPECT_EQ(Property(window, kFormCursorProperty), static_cast<intptr_t>(GetClassLongPtrW(window, GCLP_HCURSOR)));
  EXPECT_NE(Property(window, kFormCursorProperty), 0);
}

TEST_F(TakeOverTest, BorderWidthAndClipPropertiesFollowPainterLayeredAndRounded) {
  StatePainter painter;
  ASSERT_TRUE(painter.SetColorMode(0x80000000, 0, 0, 0, 0, 6, 7));
  struct Case {
    bool withPainter;
    bool layered;
    bool rounded;
    int variant;
    bool clip;
    int width;
    intptr_t skinBorder;  // 0: no property
    intptr_t clipRadius;  // 0: no property
  };
  constexpr int kCornerRadius = 9;
  const Case cases[] = {
      {true, true, false, 0, false, 5, 5, 7},
      {true, false, false, 0, false, 0, 0, 0},
      {true, false, false, 1, false, 2, 2, 7},
      {true, false, true, 0, true, 2, 1, kCornerRadius},
      {false, true, true, 0, true, 3, 2, kCornerRadius},
      {false, false, true, 0, false, 2, 1, 0},
      {false, false, true, 1, false, 3, 2, 0},
      {false, true, false, 0, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.withPainter << c.layered << c.rounded << c.variant << c.clip);
    HWND window = MakeWindow(WS_POPUP);
    TakeOverOptions options;
    options.shadowStyle = c.withPainter ? &painter : nullptr;
    options.layered = c.layered;
    options.rounded = c.rounded;
    options.borderVariant = c.variant;
    options.clipToRegion = c.clip;
    options.cornerRadius = kCornerRadius;
    ProbeForm taker;
    ASSERT_EQ(taker.TakeOverWindow(window, options), window);
    EXPECT_EQ(taker.BorderWidth(), c.width);
    EXPECT_EQ(Property(window, kSkinBorderProperty), c.skinBorder);
    EXPECT_EQ(Property(window, kClipRadiusProperty), c.clipRadius);
    // A form that is not layered has its shadow in a window of its own.
    EXPECT_EQ(HasProperty(window, kShadowWindowProperty), c.withPainter && !c.layered);
    DestroyWindow(window);
  }
}

TEST_F(TakeOverTest, ASecondTakeOverAndAnObjectWithALiveWindowAreRefusedWithoutChange) {
  HWND window = Keep(MakeWindow(WS_POPUP | WS_MINIMIZEBOX));
  HWND second = Keep(MakeWindow(WS_POPUP | WS_MINIMIZEBOX));
  HWND hosted = Keep(MakeWindow(WS_POPUP | WS_MINIMIZEBOX));
  SetNumberProperty(hosted, kForeignHostIndexProperty, 2);
  const LONG_PTR hostedStyle = StyleOf(hosted);
  HWND created = other.Create(Hidden());
  // A library window whose form went: no registry index, but the library's procedure.
  auto goneForm = std::make_unique<SkinForm>();
  HWND orphan = Keep(goneForm->Create(Hidden()));
  goneForm.reset();
  ASSERT_TRUE(IsWindow(orphan));
  ASSERT_EQ(RegistryIndexOf(orphan), 0);
  ASSERT_EQ(form.TakeOverWindow(window), window);

  const int index = form.RegistryIndex();
  EXPECT_EQ(form.TakeOverWindow(second), nullptr) << "the object's window lives";
  EXPECT_EQ(form.TakeOverChildWindow(second, InParent(created)), nullptr);
  EXPECT_EQ(form.WindowHandle(), window);
  EXPECT_EQ(form.RegistryIndex(), index);
  ProbeForm third;
  for (HWND refused : {window, hosted, created, orphan}) {
    EXPECT_EQ(third.TakeOverWindow(refused), nullptr);
    EXPECT_EQ(third.TakeOverChildWindow(refused, InParent(created)), nullptr);
  }
  EXPECT_EQ(StyleOf(hosted), hostedStyle);
  EXPECT_EQ(GetWindowLongPtrW(hosted, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(OwnProcedure));
  EXPECT_FALSE(HasProperty(hosted, kRegistryIndexProperty));
  EXPECT_EQ(third.WindowHandle(), nullptr);
  EXPECT_EQ(third.TakeOverWindow(nullptr), nullptr);

  // Once the window is gone the object takes over another.
  DestroyWindow(window);
  EXPECT_EQ(form.TakeOverWindow(second), second);
}

TEST_F(TakeOverTest, UnhandledMessagesReachTheWindowsOwnProcedureWhichTeardownPutsBack) {
  // A class left from an earlier Create goes with the take-over.
  HWND created = form.Create(Hidden());
  const std::wstring leftClass = ToWide(form.ClassName());
  DestroyWindow(created);
  HWND window = MakeWindow(WS_POPUP | WS_VISIBLE);
  ASSERT_EQ(form.TakeOverWindow(window), window);
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), leftClass.c_str(), &info));
  EXPECT_TRUE(form.ClassName().empty());

  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(LibraryWindowProcedure));
  EXPECT_EQ(Property(window, kFormProcedureProperty), reinterpret_cast<intptr_t>(OwnProcedure));
  EXPECT_EQ(SendMessageW(window, kOwnMessage, 0, 0), kOwnAnswer);
  EXPECT_EQ(ownLog.ownMessages, 1);

  const int index = form.RegistryIndex();
  DestroyWindow(window);
  EXPECT_TRUE(ownLog.backAtTheEnd);
  EXPECT_TRUE(ownLog.procedurePropertyGone);
  EXPECT_TRUE(ComponentRegistry->Entry(index)->free);
  EXPECT_EQ(form.WindowHandle(), nullptr);
}

TEST_F(TakeOverTest, OwnerBindingTakesALibraryOwnersFreeSlotOrTellsAForeignHostOrStaysUnbound) {
  HWND libraryOwner = other.Create(Hidden(200, 100));
  {
    // The first slot is freed by a bound form that went.
    ProbeForm gone, stays;
    FormCreateOptions bound = Hidden(1, 2);
    bound.owner = libraryOwner;
    bound.boundToOwner = true;
    HWND goneWindow = gone.Create(bound);
    HWND staysWindow = Keep(stays.Create(bound));
    ASSERT_TRUE(goneWindow && staysWindow);
    DestroyWindow(goneWindow);
    ASSERT_EQ(SkinForm::FindFreeBoundWindowSlot(libraryOwner), 1);
    DestroyWindow(staysWindow);
  }
  HWND foreignHost = Keep(MakeWindow(WS_POPUP, 300, 50, nullptr, kHostClass));
  SetNumberProperty(foreignHost, kForeignHostIndexProperty, 4);
  HWND plainOwner = Keep(MakeWindow(WS_POPUP, 300, 50, nullptr, kHostClass));

  struct Case {
    HWND owner;
    bool bind;
    bool boundAfter;
    POINT at;  // where the window stands after the take-over
  };
  const Case cases[] = {
      {libraryOwner, true, true, {200 + 40, 100 + 30}},
      {libraryOwner, false, false, {40, 30}},
      {foreignHost, true, true, {300 + 40, 50 + 30}},
      {plainOwner, true, false, {40, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.owner << " bind " << c.bind);
    hostMessages.clear();
    HWND window = MakeWindow(WS_POPUP, 40, 30);
    TakeOverOptions options;
    options.owner = c.owner;
    options.boundToOwner = c.bind;
    ProbeForm taker;
    ASSERT_EQ(taker.TakeOverWindow(window, options), window);
    EXPECT_EQ(taker.Owner(), c.owner);
    EXPECT_EQ(taker.Placement().state().boundToOwner, c.boundAfter);
    EXPECT_EQ(TopLeft(window).x, c.at.x);
    EXPECT_EQ(TopLeft(window).y, c.at.y);
    const std::vector<BoundWindow>& list = RegistryEntryOf(libraryOwner)->boundWindows;
    if (c.owner == libraryOwner && c.bind) {
      EXPECT_EQ(taker.Placement().state().ownerBindingIndex, 1);
      ASSERT_EQ(list.size(), 2u);
      EXPECT_EQ(list[0].window, window);
      EXPECT_FALSE(list[0].free);
      EXPECT_EQ(list[0].xOffset, 40);
      EXPECT_EQ(list[0].yOffset, 30);
    } else {
      EXPECT_EQ(taker.Placement().state().ownerBindingIndex, 0);
      for (const BoundWindow& item : list) EXPECT_NE(item.window, window);
    }
    const std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> told =
        c.owner == foreignHost
            ? std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>>{{private_message::kBoundToForeignHost,
                                                                      {(30 << 16) | 40, reinterpret_cast<LPARAM>(window)}}}
            : std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>>{};
    EXPECT_EQ(hostMessages, told);
    DestroyWindow(window);
  }
}

TEST_F(TakeOverTest, AWindowWithAParentIsPlacedRelativeToItAndStillPaints) {
  HWND parent = Keep(MakeWindow(WS_POPUP | WS_VISIBLE, 300, 200, nullptr, kHostClass));
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 15, 25, parent);
  HWND libraryOwner = other.Create(Hidden(100, 50));
  TakeOverOptions options;
  options.layered = false;
  options.owner = libraryOwner;
  options.boundToOwner = true;
  ASSERT_EQ(form.TakeOverWindow(child, options), child);
  EXPECT_EQ(form.Left(), 15);
  EXPECT_EQ(form.Top(), 25);
  const BoundWindow& item = RegistryEntryOf(libraryOwner)->boundWindows.at(0);
  EXPECT_EQ(item.xOffset, 15);
  EXPECT_EQ(item.yOffset, 25);
  EXPECT_FALSE(form.PaintSuppressed()) << "only a top-level window waits for its first size";

  HWND topLevel = Keep(MakeWindow(WS_POPUP));
  TakeOverOptions plain;
  plain.layered = false;
  ProbeForm third;
  ASSERT_EQ(third.TakeOverWindow(topLevel, plain), topLevel);
  EXPECT_TRUE(third.PaintSuppressed());
  DestroyWindow(topLevel);
}

TEST_F(TakeOverTest, APlainPictureOfAFormNotLayeredFadesTowardsTheSideItsModeLeavesOpen) {
  // White, but for the corner pixel the one-pixel sample takes.
  const ByteSet picture =
      test::MakePng(40, 20, [](int x, int y) -> uint32_t { return x == 0 && y == 0 ? 0xFFFF0000 : 0xFFFFFFFF; });
  ByteSet sampled = picture;
  const COLORREF middle = SampleImageColor(sampled);
  ASSERT_NE(middle, RGB(255, 255, 255));
  // Mode 0 fades the right edge, mode 1 the left one; the bottom fades in both.
  struct Case {
    int mode;
    int fadedX;
    int keptX;
  };
  for (const Case& c : {Case{0, 38, 1}, Case{1, 1, 38}}) {
    SCOPED_TRACE(c.mode);
    HWND window = MakeWindow(WS_POPUP);
    TakeOverOptions options;
    options.layered = false;
    options.backgroundImage = picture;
    options.imageMode = c.mode;
    options.backgroundColor = RGB(0, 0, 255);
    ProbeForm taker;
    ASSERT_EQ(taker.TakeOverWindow(window, options), window);
    EXPECT_EQ(static_cast<COLORREF>(taker.GetBackgroundColor()), middle);
    EXPECT_EQ(taker.GetBackgroundAlpha(), 255);
    StreamImage decoded;
    ASSERT_EQ(decoded.LoadFromBytes(taker.GetBackgroundImageBytes()), Gdiplus::Ok);
    auto* bitmap = static_cast<Gdiplus::GpBitmap*>(decoded.GetImage());
    Gdiplus::ARGB faded = 0, kept = 0;
    Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, c.fadedX, 2, &faded);
    Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, c.keptX, 2, &kept);
    EXPECT_EQ(kept, 0xFFFFFFFFu);
    EXPECT_NE(faded, 0xFFFFFFFFu);
    DestroyWindow(window);
  }
  // A layered form keeps its picture as it is.
  HWND window = Keep(MakeWindow(WS_POPUP));
  TakeOverOptions layered;
  layered.backgroundImage = picture;
  ASSERT_EQ(form.TakeOverWindow(window, layered), window);
  EXPECT_EQ(form.GetBackgroundImageBytes(), picture);
}

TEST_F(TakeOverTest, TheOwnOperationNumbersReachTheTakeOvers) {
  HWND host = other.Create(Hidden());
  HWND window = Keep(MakeWindow(WS_POPUP));
  EXPECT_EQ(form.CallOwnOperation(6, {reinterpret_cast<intptr_t>(window)}), reinterpret_cast<intptr_t>(window));
  DestroyWindow(window);
  HWND popup = MakeWindow(WS_POPUP);
  ProbeForm taker;
  EXPECT_EQ(taker.CallOwnOperation(7, {reinterpret_cast<intptr_t>(popup), reinterpret_cast<intptr_t>(host)}),
            reinterpret_cast<intptr_t>(popup));
  EXPECT_EQ(GetParent(popup), host);
  DestroyWindow(popup);
}

// ---- Embedding a window as a child ----

TEST_F(TakeOverTest, APopupIsReparentedIntoItsParentAndJoinsTheLibraryHostsEmbeddedList) {
  HWND host = other.Create(Hidden(100, 100));
  HWND popup = Keep(MakeWindow(WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 130, 140));
  ASSERT_EQ(form.TakeOverChildWindow(popup, InParent(host)), popup);

  EXPECT_EQ(StyleOf(popup) & (WS_CHILD | WS_POPUP | WS_CLIPCHILDREN), WS_CHILD);
  EXPECT_EQ(GetParent(popup), host);
  EXPECT_TRUE(form.PopupReparented());
  EXPECT_TRUE(form.IsEmbedded());
  EXPECT_FALSE(form.IsLayered());
  EXPECT_EQ(form.Owner(), host);
  EXPECT_EQ(Property(popup, kEmbeddingParentProperty), reinterpret_cast<intptr_t>(host));
  EXPECT_EQ(Property(popup, kEmbeddedFormProperty), 1);
  EXPECT_FALSE(HasProperty(popup, kLayeredFormProperty));
  EXPECT_EQ(RegistryEntryOf(host)->embeddedWindows, std::vector<HWND>{popup});
  EXPECT_EQ(Property(popup, kRegistryIndexProperty), form.RegistryIndex());
  EXPECT_EQ(Property(popup, kFormProcedureProperty), reinterpret_cast<intptr_t>(OwnProcedure));
  EXPECT_EQ(SendMessageW(popup, kOwnMessage, 0, 0), kOwnAnswer);
  // Defaults that differ from the top-level take-over.
  EXPECT_EQ(form.GetBackgroundAlpha(), 0);
  EXPECT_FALSE(form.Caption().state().shown);
  EXPECT_EQ(form.Draggable(), 0);
  EXPECT_EQ(form.Frame().kept().alpha, 255);
  EXPECT_EQ(form.Text(), "旧窗口");
}

TEST_F(TakeOverTest, AChildWindowStaysInItsOwnParentAndAForeignHostIsTold) {
  HWND foreignHost = Keep(MakeWindow(WS_POPUP | WS_VISIBLE, 300, 200, nullptr, kHostClass));
  SetNumberProperty(foreignHost, kForeignHostIndexProperty, 4);
  HWND elsewhere = other.Create(Hidden());
  HWND child = MakeWindow(WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 15, 25, foreignHost);
  EmbedOptions options;
  options.parent = elsewhere;
  options.backgroundColor = RGB(0x12, 0x34, 0x56);
  options.backgroundAlpha = 200;
  ASSERT_EQ(form.TakeOverChildWindow(child, options), child);

  EXPECT_EQ(GetParent(child), foreignHost);
  EXPECT_EQ(StyleOf(child) & (WS_CHILD | WS_POPUP | WS_CLIPCHILDREN), WS_CHILD);
  EXPECT_FALSE(form.PopupReparented());
  EXPECT_EQ(form.Owner(), foreignHost);
  EXPECT_EQ(form.Left(), 15);
  EXPECT_EQ(form.Top(), 25);
  EXPECT_TRUE(RegistryEntryOf(elsewhere)->embeddedWindows.empty());
  const std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> told{
      {private_message::kEmbeddedInForeignHost, {(200u << 16) | 0x3412u, reinterpret_cast<LPARAM>(child)}}};
  EXPECT_EQ(hostMessages, told);
}

TEST_F(TakeOverTest, EmbeddedBorderPropertiesClipAtFiveWhateverTheCornerRadius) {
  StatePainter painter;
  ASSERT_TRUE(painter.SetColorMode(0x80000000, 0, 0, 0, 0, 4, 6));
  HWND host = Keep(MakeWindow(WS_POPUP, 300, 200, nullptr, kHostClass));
  struct Case {
    bool withPainter;
    bool rounded;
    bool clip;
    intptr_t skinBorder;
    intptr_t clipRadius;
  };
  const Case cases[] = {
      {false, true, true, 1, 5},
      {false, true, false, 1, 0},
      {false, false, true, 0, 0},
      {true, false, false, 4, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.withPainter << c.rounded << c.clip);
    HWND child = MakeWindow(WS_CHILD, 5, 5, host);
    EmbedOptions options;
    options.shadowStyle = c.withPainter ? &painter : nullptr;
    options.rounded = c.rounded;
    options.clipToRegion = c.clip;
    options.cornerRadius = 12;
    ProbeForm taker;
    ASSERT_EQ(taker.TakeOverChildWindow(child, options), child);
    EXPECT_EQ(Property(child, kSkinBorderProperty), c.skinBorder);
    EXPECT_EQ(Property(child, kClipRadiusProperty), c.clipRadius);
    EXPECT_FALSE(HasProperty(child, kShadowWindowProperty)) << "an embedded window has no shadow";
    DestroyWindow(child);
  }
}

TEST_F(TakeOverTest, AWindowWithNowhereToLiveIsRefusedAndUntouched) {
  HWND popup = Keep(MakeWindow(WS_POPUP | WS_CLIPCHILDREN));
  HWND overlapped = Keep(MakeWindow(WS_OVERLAPPED | WS_CLIPCHILDREN));
  for (HWND window : {popup, overlapped}) {
    const LONG_PTR style = StyleOf(window);
    EXPECT_EQ(form.TakeOverChildWindow(window), nullptr);
    EXPECT_EQ(StyleOf(window), style);
    EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(OwnProcedure));
    EXPECT_FALSE(HasProperty(window, kRegistryIndexProperty));
    EXPECT_FALSE(HasProperty(window, kEmbeddingParentProperty));
  }
  EXPECT_EQ(form.WindowHandle(), nullptr);
  EXPECT_EQ(form.RegistryIndex(), 0);
}

TEST_F(TakeOverTest, AnEmbeddedWindowsTeardownPutsItsProcedureBackAndLeavesTheHostsList) {
  HWND host = other.Create(Hidden());
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 5, 5, host);
  ASSERT_EQ(form.TakeOverChildWindow(child), child);
  ASSERT_EQ(RegistryEntryOf(host)->embeddedWindows, std::vector<HWND>{child});
  const int index = form.RegistryIndex();
  DestroyWindow(child);
  EXPECT_TRUE(ownLog.backAtTheEnd);
  EXPECT_TRUE(ComponentRegistry->Entry(index)->free);
  EXPECT_TRUE(RegistryEntryOf(host)->embeddedWindows.empty());
  EXPECT_FALSE(form.IsEmbedded());
}

}  // namespace
