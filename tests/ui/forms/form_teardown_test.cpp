#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/text.h"
#include "app/shell/window_properties.h"
#include "../drawing/image_samples.h"
#include "form_test_access.h"
#include "support/test_windows.h"
#include "ui/core/library_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/core/window_support.h"
#include "ui/drawing/glow_text.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/visual_state.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/form_reference.h"
#include "ui/forms/skin_form.h"

namespace {

RECT TestWorkArea() { return RECT{0, 0, 1024, 728}; }

// A form whose records the teardown test fills with pictures and timers, each of which the
// teardown must give back; the form's own operations make them only while shown and running.
class ProbeForm : public SkinForm {
 public:
  FormBackground::State& background() { return FormTestAccess::State(Background()); }
  FormBackground::CrossFade& crossFade() { return background().crossFade; }
  FormPainting::State& pictures() { return FormTestAccess::State(Painting()); }
  FormCaption::State& caption() { return FormTestAccess::State(Caption()); }
  FormInput::State& input() { return FormTestAccess::State(Input()); }
};

// An own operation of the form's (the hit test, of two arguments).
constexpr int kHitTestOperation = 8;

FormCreateOptions Hidden() {
  FormCreateOptions options;
  options.visible = false;
  return options;
}

FormCreateOptions BoundTo(HWND owner) {
  FormCreateOptions options = Hidden();
  options.owner = owner;
  options.boundToOwner = true;
  options.x = 5;
  options.y = 6;
  options.width = 60;
  options.height = 40;
  return options;
}

class FormTeardownTest : public test::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SetWorkAreaRoutineForTesting(TestWorkArea);
  }
  void TearDown() override {
    for (SkinForm* each : {&form, &other})
      if (HWND window = each->WindowHandle(); window && IsWindow(window)) DestroyWindow(window);
    SetWorkAreaRoutineForTesting(nullptr);
    LibraryTest::TearDown();
  }

  ProbeForm form;
  ProbeForm other;
};

// Every property a form of this library may put on its window.
const wchar_t* const kLibraryProperties[] = {
    kRegistryIndexProperty,   kCreatedByFormProperty,        kFormProcedureProperty,   kFormCursorProperty,
    kLayeredFormProperty,     kSkinBorderProperty,           kClipRadiusProperty,      kCrossFadeRunningProperty,
    kCrossFadeSourceProperty, kCrossFadeAlphaProperty,       kBackgroundCacheProperty, kCompositeProperty,
    kFirstShowDoneProperty,   kShowAnimationStartedProperty, kEmbeddingParentProperty, kBoundLeftAloneProperty,
    kEmbeddedFormProperty,    kHiddenEmbeddedFormProperty,   kShadowWindowProperty,    kPaintStateProperty,
};

// What a subclass on top of the form sees once the form's procedure has handled WM_NCDESTROY.
struct LastMessageWatch {
  WNDPROC inner = nullptr;
  bool seen = false;
  std::vector<std::wstring> properties;
  bool procedureStayed = false;
  bool crossFadeTimerAlive = false;
  bool mouseRestTimerAlive = false;
};
LastMessageWatch watch;

BOOL CALLBACK CollectProperty(HWND, LPWSTR name, HANDLE, ULONG_PTR list) {
  auto* names = reinterpret_cast<std::vector<std::wstring>*>(list);
  names->push_back(IS_INTRESOURCE(name) ? L"#atom" : std::wstring(name));
  return TRUE;
}

LRESULT CALLBACK WatchLastMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(watch.inner, window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    watch.seen = true;
    EnumPropsExW(window, CollectProperty, reinterpret_cast<LPARAM>(&watch.properties));
    watch.procedureStayed = GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(WatchLastMessage);
    watch.crossFadeTimerAlive = KillTimer(window, kCrossFadeTimerId) != FALSE;
    watch.mouseRestTimerAlive = KillTimer(window, kMouseRestTimerId) != FALSE;
  }
  return result;
}

void ExpectEntryStartsAgain(const RegistryEntry& entry) {
  EXPECT_TRUE(entry.free);
  EXPECT_EQ(entry.window, nullptr);
  EXPECT_FALSE(entry.modal);
  EXPECT_TRUE(entry.boundWindows.empty());
  EXPECT_TRUE(entry.components.empty());
  EXPECT_TRUE(entry.embeddedWindows.empty());
  EXPECT_TRUE(entry.zOrder.empty());
  EXPECT_TRUE(entry.topLayer.empty());
  EXPECT_EQ(entry.font, FontRecord{});
  EXPECT_EQ(entry.drawHookInfo.value1, 0);
  EXPECT_TRUE(entry.drawHookInfo.valueNames.empty());
  EXPECT_EQ(entry.brushFlattenMode, 0);
  EXPECT_EQ(entry.glow.size, 0);
  EXPECT_EQ(entry.glow.normalColour, 0);
  EXPECT_TRUE(entry.glow.normalImage.empty());
}

TEST_F(FormTeardownTest, TeardownGivesBackEverythingTheWindowHeld) {
  const int picturesBefore = LiveMemoryDcCount();
  HWND window = form.Create(Hidden());
  ASSERT_NE(window, nullptr);
  const int index = form.RegistryIndex();
  const std::string className = form.ClassName();

  // Timers: the mouse rest starts on a move without buttons, the cross-fade as it runs.
  form.SetMouseRestRoutine([](const EventArgs&) -> intptr_t { return 0; });
  SendMessageW(window, WM_MOUSEMOVE, 0, 0);
  ASSERT_TRUE(form.input().mouseRestTimerRunning);
  form.crossFade().timerId = SetTimer(window, kCrossFadeTimerId, 10000, nullptr);

  // A picture in every place the form and its components keep one.
  const RECT small{0, 0, 4, 4};
  form.crossFade().source = CreateMemoryDc(small);
  form.background().image = CreateMemoryDc(small);
  form.pictures().composite = CreateMemoryDc(small);
  // A hidden form never shown has drawn no background yet.
  form.pictures().backgroundCache = CreateMemoryDc(small);
  form.caption().background = CreateMemoryDc(small);
  UiElement component;
  ComponentRegistration registration = AddComponent(window, component, 0, kKindStyledButton, RECT{1, 2, 3, 4});
  ASSERT_NE(registration.Record(), nullptr);
  registration.Record()->surface = CreateMemoryDc(small);
  ASSERT_GE(LiveMemoryDcCount(), picturesBefore + 6);

  for (const wchar_t* name : kLibraryProperties)
    if (!GetPropW(window, name)) SetNumberProperty(window, name, 1);

  RegistryEntry& entry = *ComponentRegistry->Entry(index);
  entry.modal = true;
  form.input().mouseHolder = 1;
  entry.boundWindows.push_back({window, false, 1, 2});
  entry.embeddedWindows.push_back(window);
  entry.topLayer.push_back(1);
  entry.font.size = 30;
  entry.drawHookInfo = {1, 2, 3, 4, "a"};
  form.SetDrawHook([](const EventArgs&) -> intptr_t { return 1; }, true);
  entry.brushFlattenMode = 2;
  entry.glow.size = 4;
  entry.glow.normalColour = 0x11223344;
  entry.glow.normalImage = {1, 2, 3};

  watch = LastMessageWatch{};
  watch.inner = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchLastMessage)));
  ASSERT_TRUE(DestroyWindow(window));

  ASSERT_TRUE(watch.seen);
  std::string left;  // the system's own properties aside
  for (const std::wstring& name : watch.properties)
    if (name.rfind(L"__wine", 0) != 0) left += FromWide(name) + " ";
  EXPECT_EQ(left, "");
  EXPECT_TRUE(watch.procedureStayed) << "a window of the library's class keeps its procedure chain";
  EXPECT_FALSE(watch.crossFadeTimerAlive);
  EXPECT_FALSE(watch.mouseRestTimerAlive);

  ExpectEntryStartsAgain(*ComponentRegistry->Entry(index));
  EXPECT_EQ(ComponentRegistry->Entry(index)->form, &form) << "a freed entry names the form that used it last";
  EXPECT_FALSE(form.GetDrawHook()) << "the window's draw hook went with it";
  EXPECT_EQ(registration.Record(), nullptr);
  EXPECT_EQ(LiveMemoryDcCount(), picturesBefore);
  EXPECT_EQ(form.WindowHandle(), nullptr);
  EXPECT_EQ(form.crossFade().timerId, 0u);
  EXPECT_FALSE(form.input().mouseRestTimerRunning);
  EXPECT_EQ(form.input().mouseHolder, 0);
  EXPECT_EQ(form.ClassName(), className);

  HWND again = form.Create(Hidden());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(form.WindowHandle(), again);
  EXPECT_EQ(RegistryEntryOf(again)->form, &form);
}

TEST_F(FormTeardownTest, ObjectReturnsToANewObjectsStateButForWhatALaterWindowKeeps) {
  FormCreateOptions options = Hidden();
  options.captionHeight = 30;
  options.borderAlpha = 100;
  options.cornerRadius = 7;
  options.captionButtons = kCaptionClose | kCaptionMinimize;
  options.backgroundColor = RGB(1, 2, 3);
  options.backgroundImage = {1, 2, 3};
  options.resizable = true;
  options.showAnimation = kShowFadeIn;
  options.captionIcon = {9};
  options.title = "标题";
  options.createHandler = [](const EventArgs&) -> intptr_t { return 0; };
  HWND window = form.Create(options);
  ASSERT_NE(window, nullptr);
  const int index = form.RegistryIndex();
  form.SetClosedHandler([](const EventArgs&) -> intptr_t { return 0; });
  form.SetClosingHandler([](const EventArgs&) -> intptr_t { return 1; });
  form.SetClickHandler([](const EventArgs&) -> intptr_t { return 0; });
  const std::string userText = "文字";
  SendToFormProcedure(window, private_message::kSetUserText, reinterpret_cast<WPARAM>(userText.c_str()));
  UiElement component;
  ComponentRegistration registration = AddComponent(window, component, 0, kKindStyledButton, RECT{1, 2, 3, 4});
  SendToFormProcedure(window, private_message::kAnchorTakeBase);
  SendToFormProcedure(window, private_message::kAnchorComponent, static_cast<WPARAM>(registration.ComponentIndex()));
  ASSERT_FALSE(form.Placement().state().anchoredComponents.empty());
  const ByteSet layer = test::MakeSolidPng(4, 4, 0xFF808080);
  form.AddImageLayer(layer, 1, 1);
  form.AddImageLayer(layer, 2, 2);
  ASSERT_EQ(form.Background().state().layers.size(), 2u);
  form.Caption().LayoutCaptionText();
  ASSERT_GT(form.Caption().state().textRect.right, 0);
  form.SetBackgroundImageOffset(11, 0);
  form.GetOwnMethodThunk(kHitTestOperation, 4);
  DestroyWindow(window);

  // Cleared.
  const FormCaption::State& caption = form.Caption().state();
  const FormPlacement::State& placement = form.Placement().state();
  EXPECT_EQ(form.Owner(), nullptr);
  EXPECT_FALSE(form.IsModal());
  EXPECT_EQ(form.GetBackgroundColor(), 0);
  EXPECT_EQ(form.GetBackgroundAlpha(), 0);
  EXPECT_TRUE(form.GetBackgroundImageBytes().empty());
  EXPECT_TRUE(form.Background().state().layers.empty());
  EXPECT_FALSE(form.IsResizable());
  EXPECT_EQ(form.Draggable(), 0);
  EXPECT_FALSE(form.IsLayered());
  EXPECT_FALSE(form.Painting().IsFirstShowPending());
  EXPECT_FALSE(caption.shown);
  EXPECT_TRUE(caption.iconBytes.empty());
  EXPECT_EQ(caption.textRect.right, 0);
  EXPECT_TRUE(placement.anchoredComponents.empty());
  EXPECT_EQ(placement.anchorBaseBounds.right, 0);
  EXPECT_FALSE(form.GetHandlers().create);
  EXPECT_FALSE(form.GetHandlers().closing);
  EXPECT_EQ(form.GetEventHandler(kEventClick), nullptr);
  EXPECT_EQ(form.GetHostWindow(), nullptr);
  // The caption font of a form not yet made.
  EXPECT_EQ(caption.fontName, LibraryFontName);
  EXPECT_EQ(caption.fontColor, 0xFFFFFFu);
  EXPECT_EQ(caption.fontSize, 14);
  EXPECT_TRUE(caption.glow);
  EXPECT_EQ(caption.glowColor, 0u);
  // Kept for the next window.
  EXPECT_EQ(form.CaptionHeight(), 30);
  EXPECT_EQ(form.Frame().kept().alpha, 100);
  EXPECT_EQ(form.Frame().kept().cornerRadius, 7);
  EXPECT_EQ(form.GetCaptionButtonFlags(), kCaptionClose | kCaptionMinimize);
  EXPECT_TRUE(form.GetKeptHandlers().closed);
  EXPECT_EQ(form.Background().kept().imageX, 11);
  EXPECT_EQ(form.RegistryIndex(), index);

  EXPECT_EQ(form.GetOwnMethodThunk(kHitTestOperation, 2).ArgumentCount(), 2)
      << "made anew, not the one of the last window";

  // The caller's text is there for the next window.
  HWND again = form.Create(Hidden());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(SendToFormProcedure(again, private_message::kGetUserText))),
            userText);
}

// Live copies of a routine's captured state.
int liveSentinels = 0;
struct Sentinel {
  Sentinel() { ++liveSentinels; }
  Sentinel(const Sentinel&) { ++liveSentinels; }
  ~Sentinel() { --liveSentinels; }
};

TEST_F(FormTeardownTest, ARoutineThatDestroysItsFormsWindowKeepsRunningOnItsOwnState) {
  HWND window = form.Create(Hidden());
  bool keptDuringTheCall = false;
  const Sentinel sentinel;
  form.SetMessageHook([sentinel, window, &keptDuringTheCall](const EventArgs& args) -> intptr_t {
    if (args[2] != WM_APP) return 0;
    const int before = liveSentinels;
    DestroyWindow(window);
    keptDuringTheCall = liveSentinels == before;
    return 0;
  }, 0);
  SendMessageW(window, WM_APP, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(keptDuringTheCall);
  EXPECT_FALSE(form.GetMessageHook());
}

TEST_F(FormTeardownTest, ModalFormsAreCountedWhileTheyRunAndNeverAsZero) {
  EXPECT_EQ(SkinForm::CountModalForms(), -1);
  ASSERT_NE(other.Create(Hidden()), nullptr);
  EXPECT_EQ(SkinForm::CountModalForms(), -1) << "a form that is not modal does not count";

  int whileRunning = 0, afterDestroy = 0;
  form.SetMessageHook([&](const EventArgs& args) -> intptr_t {
    if (args[2] != WM_APP) return 0;
    whileRunning = SkinForm::CountModalForms();
    DestroyWindow(reinterpret_cast<HWND>(args[0]));
    afterDestroy = SkinForm::CountModalForms();
    return 0;
  }, 0);
  FormCreateOptions options = Hidden();
  options.modal = true;
  options.createHandler = [](const EventArgs& args) -> intptr_t {
    PostMessageW(reinterpret_cast<HWND>(args[0]), WM_APP, 0, 0);
    return 0;
  };
  form.Create(options);
  EXPECT_EQ(whileRunning, 1);
  EXPECT_EQ(afterDestroy, -1);
  EXPECT_EQ(SkinForm::CountModalForms(), -1);
}

TEST_F(FormTeardownTest, ADestroyedBoundFormsSlotGoesToTheNextBoundForm) {
  HWND owner = other.Create(Hidden());
  ProbeForm first, second, third;
  HWND firstWindow = first.Create(BoundTo(owner));
  HWND secondWindow = second.Create(BoundTo(owner));
  ASSERT_EQ(first.Placement().state().ownerBindingIndex, 1);
  ASSERT_EQ(second.Placement().state().ownerBindingIndex, 2);
  EXPECT_EQ(SkinForm::FindFreeBoundWindowSlot(owner), 0);

  DestroyWindow(firstWindow);
  const std::vector<BoundWindow>& list = RegistryEntryOf(owner)->boundWindows;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].free);
  EXPECT_EQ(list[0].window, nullptr);
  EXPECT_EQ(list[1].window, secondWindow);
  EXPECT_EQ(SkinForm::FindFreeBoundWindowSlot(owner), 1);

  HWND thirdWindow = third.Create(BoundTo(owner));
  EXPECT_EQ(third.Placement().state().ownerBindingIndex, 1);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].window, thirdWindow);
  EXPECT_FALSE(list[0].free);
  EXPECT_EQ(SkinForm::FindFreeBoundWindowSlot(owner), 0);
  DestroyWindow(secondWindow);
  DestroyWindow(thirdWindow);
}

std::vector<std::pair<UINT, LPARAM>> ownerMessages;
LRESULT CALLBACK RecordOwnerMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER && message < WM_APP) ownerMessages.emplace_back(message, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(FormTeardownTest, OnlyAHostOfAnotherLibraryInstanceIsToldItsFormWentAway) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = RecordOwnerMessages;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TeardownOwnerProbe";
  RegisterClassW(&windowClass);
  for (const intptr_t hostIndex : {0, 3}) {
    SCOPED_TRACE(hostIndex);
    HWND owner = CreateWindowExW(0, L"TeardownOwnerProbe", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    if (hostIndex) SetNumberProperty(owner, kForeignHostIndexProperty, hostIndex);
    HWND window = form.Create(BoundTo(owner));
    ownerMessages.clear();
    DestroyWindow(window);
    const std::vector<std::pair<UINT, LPARAM>> expected =
        hostIndex ? std::vector<std::pair<UINT, LPARAM>>{{private_message::kGoneFromForeignHost,
                                                          reinterpret_cast<LPARAM>(window)}}
                  : std::vector<std::pair<UINT, LPARAM>>{};
    EXPECT_EQ(ownerMessages, expected);
    DestroyWindow(owner);
  }
}

TEST_F(FormTeardownTest, ADestroyedEmbeddedFormLeavesItsHostsList) {
  HWND host = other.Create(Hidden());
  HWND stranger = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  for (const bool throughParentProperty : {false, true}) {
    SCOPED_TRACE(throughParentProperty);
    FormCreateOptions options = Hidden();
    if (!throughParentProperty) options.owner = host;
    HWND window = form.Create(options);
    if (throughParentProperty) SetNumberProperty(window, kEmbeddingParentProperty, reinterpret_cast<intptr_t>(host));
    std::vector<HWND>& list = RegistryEntryOf(host)->embeddedWindows;
    list = {stranger, window};
    DestroyWindow(window);
    EXPECT_EQ(list, std::vector<HWND>{stranger});
  }
  DestroyWindow(stranger);
}

std::vector<UINT> ownProcedureMessages;
bool ownProcedureBackAtTheEnd = false;
bool ownPropertyKept = false;
LRESULT CALLBACK OwnProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ownProcedureMessages.push_back(message);
  if (message == WM_NCDESTROY) {
    ownProcedureBackAtTheEnd = GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(OwnProcedure);
    ownPropertyKept = GetPropW(window, L"TeardownOwnProperty") != nullptr && !GetPropW(window, kRegistryIndexProperty);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(FormTeardownTest, ATakenOverWindowGetsItsOwnProcedureBackAndItsLastMessage) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = OwnProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TeardownTakenOver";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"TeardownTakenOver", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  SetNumberProperty(window, L"TeardownOwnProperty", 1);
  ASSERT_EQ(form.TakeOverWindow(window), window);
  const int index = form.RegistryIndex();
  ownProcedureMessages.clear();
  SendMessageW(window, WM_APP, 0, 0);
  EXPECT_EQ(ownProcedureMessages, std::vector<UINT>{WM_APP}) << "through the library's procedure";

  ownProcedureMessages.clear();
  DestroyWindow(window);
  EXPECT_EQ(std::count(ownProcedureMessages.begin(), ownProcedureMessages.end(), WM_NCDESTROY), 1);
  EXPECT_TRUE(ownProcedureBackAtTheEnd);
  EXPECT_TRUE(ownPropertyKept);
  EXPECT_TRUE(ComponentRegistry->Entry(index)->free);
  EXPECT_EQ(form.WindowHandle(), nullptr);
}

TEST_F(FormTeardownTest, ReferencesBindOnlyToFormsOfThisProcessByWindowOrIndex) {
  HWND window = form.Create(Hidden());
  HWND freedWindow = other.Create(Hidden());
  const int freedIndex = other.RegistryIndex();
  test::TestForm notAForm;
  ASSERT_TRUE(notAForm.Create());
  auto gone = std::make_unique<SkinForm>();
  HWND goneWindow = gone->Create(Hidden());
  const int goneIndex = gone->RegistryIndex();
  DestroyWindow(freedWindow);
  DestroyWindow(goneWindow);
  gone.reset();
  HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);

  FormReference reference;
  EXPECT_EQ(reference.BindToWindow(window), nullptr);
  EXPECT_EQ(reference.Get(), &form);
  EXPECT_EQ(reference.BindToWindow(plain, freedIndex), &form);
  EXPECT_EQ(reference.Get(), &other) << "a freed entry's index: the form that used it last";
  EXPECT_EQ(reference.BindToWindow(plain, form.RegistryIndex()), &other);
  EXPECT_EQ(reference.Get(), &form);

  struct Refused {
    HWND window;
    int value;
  };
  const Refused refused[] = {
      {plain, 0},           {plain, -1},
      {nullptr, 0},         {plain, ComponentRegistry->Count() + 1},
      {plain, -5},          {notAForm.window(), 0},  // an entry of an element that is no form
      {plain, goneIndex},   {GetDesktopWindow(), 0},  // the freed entry's form no longer exists
      {freedWindow, 0},
  };
  for (const Refused& c : refused) {
    EXPECT_EQ(reference.BindToWindow(c.window, c.value), nullptr) << c.value;
    EXPECT_EQ(reference.Get(), &form) << c.value;
  }

  EXPECT_EQ(reference.BindToWindowHandle(plain), nullptr);
  EXPECT_EQ(reference.Get(), &form);
  EXPECT_EQ(reference.AttachObject(nullptr), 0);
  EXPECT_EQ(reference.Get(), &form);
  EXPECT_EQ(reference.AttachObject(&other), 1);
  EXPECT_EQ(reference.BindToWindowHandle(window), &other);
  EXPECT_EQ(reference.Get(), &form);
  EXPECT_EQ(reference.AttachObject(&other), 1);
  EXPECT_EQ(reference->RegistryIndex(), freedIndex);
  DestroyWindow(plain);
}

TEST_F(FormTeardownTest, ListingAllComponentsAppendsAfterWhatTheArraysHold) {
  HWND first = form.Create(Hidden());
  HWND second = other.Create(Hidden());
  UiElement a, b, c;
  ComponentRegistration ra = AddComponent(first, a, 0, kKindContainer, RECT{1, 2, 30, 40});
  ComponentRegistration rb = AddComponent(first, b, 1, kKindStyledButton, RECT{5, 6, 7, 8});
  ComponentRegistration rc = AddComponent(second, c, 0, kKindStyledButton, RECT{10, 20, 30, 40});

  std::vector<int> own{99}, parents{98};
  std::vector<RECT> rects{RECT{-1, -1, -1, -1}};
  SkinForm::ListAllComponents(own, parents, rects);
  EXPECT_EQ(own, (std::vector<int>{99, 1, 2, 1}));
  EXPECT_EQ(parents, (std::vector<int>{98, 0, 1, 0}));
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[0].left, -1);
  EXPECT_EQ(rects[2].left, 5);
  EXPECT_EQ(rects[3].bottom, 40);

  DestroyWindow(first);  // a freed entry adds nothing
  own.clear();
  parents.clear();
  rects.clear();
  SkinForm::ListAllComponents(own, parents, rects);
  EXPECT_EQ(own, std::vector<int>{1});
  EXPECT_EQ(rects.at(0).left, 10);
}

}  // namespace
