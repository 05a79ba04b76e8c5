#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "ui/core/private_messages.h"
#include "ui/controls/label.h"
#include "ui/core/component_registry.h"
#include "ui/core/cursor_samples.h"
#include "ui/core/fonts.h"
#include "ui/core/window_support.h"
#include "ui/drawing/glow_text.h"
#include "ui/forms/form_properties.h"

namespace {

using test::ControlTest;
using test::TestControl;

constexpr char kFamilyKey[] = "字体名称";

// A default font that differs from the library's font, so that each fallback shows.
FontRecord SongDefault() { return MakeFontRecord("宋体", RGB(1, 2, 3), 0xFFFFFF, 13, 0, false, 4); }

void SetTableFamily(HWND window, int kind, const std::string& family) {
  ComponentFontTable->SetValue(ComponentFontSection(window), "组件" + std::to_string(kind) + kFamilyKey, family);
}

class FontTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    *DefaultFont = SongDefault();
  }
  std::unique_ptr<Label> MakeLabel() {
    auto label = std::make_unique<Label>();
    label->Create(window, {.caption = "倒计时"});
    return label;
  }
};

TEST_F(FontTest, TheEffectiveFontComesFromTheFirstPlaceThatHasOne) {
  struct Case {
    const char* what;
    std::function<void(HWND)> beforeCreation;  // the font table and the form's font
    std::function<void(Label&)> afterCreation;
    std::string family;
    int size;
  };
  const Case cases[] = {
      {"nothing set: the default font", nullptr, nullptr, "宋体", 13},
      {"the form's font",
       [this](HWND) { entry()->font = MakeFontRecord("黑体", 0, 0, 18, 0, false, 4); }, nullptr, "黑体", 18},
      {"the form's font without a size is completed",
       [this](HWND) { entry()->font = MakeFontRecord("黑体", 0, 0, 0, 0, false, 4); }, nullptr, "黑体", 12},
      {"the table's entry for labels in every window, size 14 when it names none",
       [](HWND) { SetTableFamily(nullptr, kKindLabel, "黑体"); }, nullptr, "黑体", 14},
      {"the window's entry for every kind before the entry for labels in every window",
       [](HWND w) {
         SetTableFamily(nullptr, kKindLabel, "黑体");
         SetTableFamily(w, 0, "宋体");
         ComponentFontTable->SetValue(ComponentFontSection(w), "组件0字体大小", "22");
       },
       nullptr, "宋体", 22},
      {"the window's entry for labels before its entry for every kind",
       [](HWND w) {
         SetTableFamily(w, 0, "宋体");
         SetTableFamily(w, kKindLabel, "Arial");
       },
       nullptr, "Arial", 14},
      {"an entry without a family is passed over",
       [](HWND w) {
         ComponentFontTable->SetValue(ComponentFontSection(w), "组件1字体大小", "30");
         SetTableFamily(nullptr, kKindLabel, "黑体");
       },
       nullptr, "黑体", 14},
      {"the control's own font before the form's",
       [this](HWND) { entry()->font = MakeFontRecord("黑体", 0, 0, 18, 0, false, 4); },
       [](Label& label) { label.SetFont({.name = "Arial", .size = 25}); }, "Arial", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComponentFontTable->Clear();
    ASSERT_TRUE(CreateForm());
    if (c.beforeCreation) c.beforeCreation(window);
    auto label = MakeLabel();
    ASSERT_TRUE(label->IsCreated());
    if (c.afterCreation) c.afterCreation(*label);
    const FontRecord font = label->GetFont();
    EXPECT_EQ(font.name, c.family);
    EXPECT_EQ(font.size, c.size);
  }
}

TEST_F(FontTest, ARecordFontIsCompletedInPlaceAndIsTheOneCopyOfTheOwnFont) {
  ASSERT_TRUE(CreateForm());
  auto label = MakeLabel();
  ComponentRecord* record = entry()->Component(label->GetComponentIndex());
  record->font = MakeFontRecord("黑体", RGB(9, 9, 9), 0, 0, 0, false, 4);
  EXPECT_EQ(label->GetFont().size, 12);
  EXPECT_EQ(record->font.size, 12) << "completed inside the record itself";
  EXPECT_EQ(label->GetFont().colour, RGB(9, 9, 9));

  label->SetFont({.name = "Arial", .size = 16});
  EXPECT_EQ(record->font.name, "Arial") << "the setter writes the record";
  EXPECT_EQ(record->font.colour, RGB(9, 9, 9)) << "over what it held";
  EXPECT_EQ(&label->OwnFont(), &record->font);
}

// A font given before the control is made waits for its record: the font table's entry for
// the kind still comes first, the form's font after it.
TEST_F(FontTest, AFontGivenBeforeCreationGoesIntoTheRecordUnlessTheTableHasOne) {
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed);
    ComponentFontTable->Clear();
    ASSERT_TRUE(CreateForm());
    if (listed) SetTableFamily(nullptr, kKindLabel, "宋体");
    entry()->font = MakeFontRecord("Tahoma", 0, 0, 18, 0, false, 4);
    Label label;
    label.SetFont({.name = "Arial", .size = 25});
    EXPECT_EQ(label.GetFont().name, "Arial") << "its own before it has a record";
    ASSERT_GT(label.Create(window, {.caption = "倒计时"}), 0);
    const FontRecord font = label.GetFont();
    EXPECT_EQ(font.name, listed ? "宋体" : "Arial");
    EXPECT_EQ(RegistryEntryOf(window)->Component(label.GetComponentIndex())->font, font) << "the one copy";
  }
}

TEST_F(FontTest, ALabelsTableEntryReachesEveryFormAndBecomesItsOwnFont) {
  SetTableFamily(nullptr, kKindLabel, "黑体");
  ASSERT_TRUE(CreateForm());
  SkinForm other;
  FormCreateOptions options;
  options.visible = false;
  options.width = 120;
  options.height = 80;
  const HWND otherWindow = other.Create(options);
  ASSERT_TRUE(otherWindow);
  for (HWND host : {window, otherWindow}) {
    Label label;
    ASSERT_GT(label.Create(host), 0);
    const FontRecord font = label.GetFont();
    EXPECT_EQ(font.name, "黑体");
    EXPECT_EQ(font.size, 14);
    EXPECT_EQ(RegistryEntryOf(host)->Component(label.GetComponentIndex())->font, font) << "copied into the record";
    EXPECT_EQ(label.OwnFont(), font) << "and into the control's own fields";
  }
  auto shape = MakeControl({});
  EXPECT_EQ(shape->GetFont().name, "宋体") << "another kind keeps the default";
  DestroyWindow(otherWindow);
}

TEST_F(FontTest, AControlWithoutAFormStillHasACompleteFont) {
  Label label;
  EXPECT_EQ(label.GetFont(), MakeDefaultFontRecord(FontRecord{}));
  label.SetFont({.name = "黑体", .colour = RGB(5, 6, 7)});
  const FontRecord font = label.GetFont();
  EXPECT_EQ(font.name, "黑体");
  EXPECT_EQ(font.size, 13) << "the default font's size";
  EXPECT_EQ(font.colour, RGB(5, 6, 7));
}

TEST_F(FontTest, TheSettersFillTheGapsByTheirRules) {
  ASSERT_TRUE(CreateForm());
  struct Case {
    const char* what;
    bool attributes;
    const char* name;  // nullptr: not given
    std::optional<int> size;
    std::optional<COLORREF> colour;
    std::optional<int> glowRadius;
    std::string family;
    int expectedSize;
    int expectedGlowRadius;
  };
  const Case cases[] = {
      {"a first font", false, "黑体", 20, RGB(1, 1, 1), 5, "黑体", 20, 5},
      {"no family: the library's", false, nullptr, std::nullopt, RGB(2, 2, 2), std::nullopt, LibraryFontName, 20, 5},
      {"size 0: the default font's", false, "黑体", 0, std::nullopt, std::nullopt, "黑体", 13, 5},
      {"attributes keep the library's family", true, "宋体", 17, std::nullopt, std::nullopt, LibraryFontName, 17, 2},
      {"attributes take a given glow radius", true, nullptr, std::nullopt, std::nullopt, 7, LibraryFontName, 17, 7},
  };
  auto control = MakeControl({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control->fontNotices = 0;
    FontSettings settings{.colour = c.colour, .size = c.size, .glowRadius = c.glowRadius};
    if (c.name) settings.name = c.name;
    c.attributes ? control->SetFontAttributes(settings) : control->SetFont(settings);
    EXPECT_EQ(control->OwnFont().name, c.family);
    EXPECT_EQ(control->OwnFont().size, c.expectedSize);
    EXPECT_EQ(control->OwnFont().glowRadius, c.expectedGlowRadius);
    EXPECT_EQ(control->record()->font, control->OwnFont());
    EXPECT_EQ(control->fontNotices, 1);
  }
  EXPECT_EQ(control->OwnFont().colour, RGB(2, 2, 2)) << "a colour not given stays";

  control->fontNotices = 0;
  control->SetFont();
  EXPECT_EQ(control->OwnFont().name, LibraryFontName) << "a call without a family resets it";
  EXPECT_EQ(control->fontNotices, 0) << "nothing given: the class hears nothing";
}

TEST_F(FontTest, MakeDefaultFontRecordCompletesOnlyTheFamilyAndSize) {
  struct Case {
    FontRecord given;
    bool withDefault;
    std::string family;
    int size;
  };
  const Case cases[] = {
      {MakeFontRecord("宋体", RGB(7, 7, 7), 0, 20, 1, true, 3), true, "宋体", 20},
      {MakeFontRecord("", RGB(7, 7, 7), 0, 0, 1, true, 3), true, "宋体", 13},
      {MakeFontRecord("", RGB(7, 7, 7), 0, -4, 1, true, 3), false, LibraryFontName, 12},
  };
  for (const Case& c : cases) {
    *DefaultFont = c.withDefault ? SongDefault() : FontRecord{};
    const FontRecord made = MakeDefaultFontRecord(c.given);
    EXPECT_EQ(made.name, c.family);
    EXPECT_EQ(made.size, c.size);
    EXPECT_EQ(made.colour, RGB(7, 7, 7));
    EXPECT_EQ(made.style, 1);
    EXPECT_TRUE(made.glowOn);
    EXPECT_EQ(made.glowRadius, 3);
  }
}

UserRoutine Counting(std::vector<EventArgs>* calls) {
  return [calls](const EventArgs& args) -> intptr_t {
    calls->push_back(args);
    return 0;
  };
}

bool CursorAlive(HCURSOR cursor) {
  ICONINFO info{};
  if (!GetIconInfo(cursor, &info)) return false;
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return true;
}

HCURSOR ClassCursor(HWND window) { return reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)); }

// A cursor file of one 1 x 1 image, as a cursor file holds it.
std::vector<uint8_t> TinyCursorFile() {
  std::vector<uint8_t> bytes(6 + 16 + 40 + 8 + 4 + 4, 0);
  auto put16 = [&bytes](size_t at, uint16_t v) { bytes[at] = v & 0xFF, bytes[at + 1] = static_cast<uint8_t>(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, static_cast<uint16_t>(v >> 16)); };
  put16(2, 2);  // cursor
  put16(4, 1);
  bytes[6] = 1, bytes[7] = 1;
  put32(6 + 8, 40 + 8 + 4 + 4);
  put32(6 + 12, 22);
  put32(22, 40);
  put32(26, 1);
  put32(30, 2);  // colour and mask rows
  put16(34, 1);
  put16(36, 1);
  return bytes;
}

TEST_F(ControlTest, AnOwnCursorShowsOverTheControlAndGoesWithIt) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({});
  const auto classCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR));
  ASSERT_TRUE(control->SetCursorFromBytes(TinyCursorFile()));
  HCURSOR own = control->GetCursor();
  ASSERT_NE(own, nullptr);

  SendComponentMessage(control->index(), window, WM_MOUSEHOVER, 0, 0);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)), own);
  SendComponentMessage(control->index(), window, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)), classCursor);

  SendComponentMessage(control->index(), window, WM_MOUSEHOVER, 0, 0);
  control->CloseComponent();
  EXPECT_EQ(control->GetCursor(), nullptr);
  EXPECT_NE(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)), own)
      << "the class never names the destroyed cursor";
  ICONINFO info{};
  EXPECT_FALSE(GetIconInfo(own, &info)) << "destroyed with the control";

  // Over a form that has a cursor of its own, the form's cursor stays.
  ASSERT_TRUE(form->SetFormCursor(3));
  const auto formCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR));
  auto over = MakeControl({});
  std::vector<EventArgs> entered;
  over->SetMouseEnterHandler(Counting(&entered));
  ASSERT_TRUE(over->SetCursorFromBytes(TinyCursorFile()));
  SendComponentMessage(over->index(), window, WM_MOUSEHOVER, 0, 0);
  EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(window, GCLP_HCURSOR)), formCursor);
  EXPECT_EQ(entered.size(), 1u) << "the enter event is raised all the same";

  auto stock = MakeControl({});
  stock->SetCursor(12);
  HCURSOR shared = stock->GetCursor();
  stock->CloseComponent();
  EXPECT_TRUE(GetIconInfo(shared, &info)) << "a stock cursor is shared and stays";
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
}

TEST_F(ControlTest, ACursorThatCannotBeMadeLeavesTheOldOne) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({});
  ASSERT_TRUE(control->SetCursorFromBytes(TinyCursorFile()));
  const HCURSOR own = control->GetCursor();
  struct Case {
    const char* what;
    std::function<bool()> set;
  };
  const Case cases[] = {
      {"an empty path", [&] { return control->SetCursorFromFile(""); }},
      {"a file that is not there", [&] { return control->SetCursorFromFile("Z:\\nowhere\\none.cur"); }},
      {"bytes that are no cursor", [&] { return control->SetCursorFromBytes({1, 2, 3, 4}); }},
      {"no handle", [&] { return control->SetCursorHandle(nullptr); }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.set()) << c.what;
    EXPECT_EQ(control->GetCursor(), own) << c.what;
  }
  EXPECT_TRUE(CursorAlive(own));
  EXPECT_TRUE(control->SetCursorHandle(own)) << "the cursor it has already";
  EXPECT_TRUE(CursorAlive(own));

  ASSERT_TRUE(control->SetCursorFromBytes({3}));
  EXPECT_EQ(control->GetCursor(), LoadCursor(nullptr, IDC_IBEAM)) << "one byte names a stock cursor";
  EXPECT_FALSE(CursorAlive(own)) << "the replaced own cursor is destroyed";

  const HCURSOR handed = CopyCursor(LoadCursor(nullptr, IDC_CROSS));
  ASSERT_TRUE(control->SetCursorHandle(handed));
  control->ClearCursor();
  EXPECT_EQ(control->GetCursor(), nullptr);
  EXPECT_FALSE(CursorAlive(handed)) << "a cursor handed over is the control's to destroy";
}

TEST_F(ControlTest, CursorFilesAreCheckedAndARefusedOneKeepsTheCursor) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({});
  ASSERT_TRUE(control->SetCursorFromBytes(TinyCursorFile()));
  const HCURSOR own = control->GetCursor();
  for (const test::NamedFile& hostile : test::HostileCursorFiles()) {
    const test::ScratchFile file(hostile.name, hostile.bytes);
    EXPECT_FALSE(control->SetCursorFromFile(file.path())) << hostile.what;
    EXPECT_EQ(control->GetCursor(), own) << hostile.what;
  }
  EXPECT_TRUE(CursorAlive(own));
  for (const test::NamedFile& good : test::WellFormedCursorFiles()) {
    const test::ScratchFile file(good.name, good.bytes);
    const HCURSOR before = control->GetCursor();
    ASSERT_TRUE(control->SetCursorFromFile(file.path())) << good.what;
    EXPECT_NE(control->GetCursor(), before) << good.what;
    EXPECT_FALSE(CursorAlive(before)) << good.what << ": the replaced own cursor is destroyed";
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(control->GetCursor(), &info)) << good.what;
    EXPECT_EQ(info.yHotspot, 4u) << good.what;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

TEST_F(ControlTest, ANewCursorShowsAtOnceOverTheHotControl) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({});
  const HCURSOR classCursor = ClassCursor(window);
  SendToFormProcedure(window, private_message::kWriteHotField, static_cast<WPARAM>(control->index()));
  ASSERT_TRUE(control->IsHot());
  ASSERT_TRUE(control->SetCursor(12));
  EXPECT_EQ(ClassCursor(window), LoadCursor(nullptr, IDC_HAND));
  ASSERT_TRUE(control->SetCursorFromBytes(TinyCursorFile()));
  EXPECT_EQ(ClassCursor(window), control->GetCursor());
  SendComponentMessage(control->index(), window, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(ClassCursor(window), classCursor) << "the pointer leaving puts the form's cursor back";

  auto cold = MakeControl({});
  ASSERT_TRUE(cold->SetCursor(12));
  EXPECT_EQ(ClassCursor(window), classCursor) << "a control the pointer is not over waits for it";
}

TEST_F(ControlTest, AFilledControlTakesTheMouseUnlessClicksPassThrough) {
  ASSERT_TRUE(CreateForm());
  struct Case {
    bool filled;
    std::optional<bool> pixelTest;
    std::optional<bool> passThrough;
    int answer;
    bool pixelTestAfter;
    bool passThroughAfter;
  };
  const Case cases[] = {
      {true, true, std::nullopt, 0, false, false}, {true, true, false, 0, false, false},
      {true, true, true, 1, true, true},           {false, true, std::nullopt, 1, true, false},
      {false, std::nullopt, true, 0, false, true},
  };
  for (const Case& c : cases) {
    auto control = MakeControl({});
    if (!c.filled) control->BackColor(kNoBackColor, 0);
    EXPECT_EQ(control->SetMouseTransparency(c.pixelTest, c.passThrough), c.answer);
    EXPECT_EQ(SendComponentMessage(control->index(), window, private_message::kMousePixelTest, 0, 1),
              c.pixelTestAfter ? 1 : 0);
    EXPECT_EQ(SendComponentMessage(control->index(), window, private_message::kMouseClickThrough, 0, 0),
              c.passThroughAfter ? 1 : 0);
  }
}

// Answers its operation's number and argument count, so that a call shows where it went.
class OperationsControl : public TestControl {
 public:
  intptr_t CallOwnOperation(int number, const EventArgs& args) override { return number * 100 + static_cast<intptr_t>(args.Count()); }
};

TEST_F(ControlTest, AnOwnOperationKeepsOneRoutineAddress) {
  ASSERT_TRUE(CreateForm());
  OperationsControl control;
  ASSERT_GT(control.Create(window, {}), 0);
  const MethodThunk& first = control.GetMethodProc(1, 3);
  ASSERT_TRUE(first);
  EXPECT_EQ(&control.GetMethodProc(1, 3), &first);
  EXPECT_EQ(control.GetMethodProc(1, 3).AsRoutine()(EventArgs{7, 8, 9}), 103);
  const MethodThunk& second = control.GetMethodProc(2, 1);
  EXPECT_NE(&second, &first);
  EXPECT_EQ(second.AsRoutine()(EventArgs{1}), 201);
  EXPECT_EQ(first.Call(EventArgs{1, 2, 3}), 103) << "a later thunk moves no earlier one";
}

TEST_F(ControlTest, AStatePainterBecomesTheFrameStyleAndRepaintsAsAsked) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({});
  StatePainter framed;
  framed.SetBorder(2, 6);
  struct Case {
    const StatePainter* painter;
    bool repaint;
    bool framedAfter;
  };
  const StatePainter plain;
  const Case cases[] = {{&framed, false, true}, {&plain, true, false}, {&framed, true, true}};
  for (const Case& c : cases) {
    control->paints = 0;
    presenter.calls.clear();
    control->SetStatePainter(*c.painter, c.repaint);
    PresentPendingNow();
    StatePainter copy;
    EXPECT_EQ(control->ApplyShadow(&copy), c.framedAfter);
    EXPECT_EQ(copy.GetCornerRadius(), c.framedAfter ? 6 : 0);
    EXPECT_EQ(control->paints, 1);
    EXPECT_EQ(presenter.calls.size(), c.repaint ? 1u : 0u);
  }
}

TEST_F(ControlTest, BackgroundValuesAreStoredWithoutARepaint) {
  ASSERT_TRUE(CreateForm());
  auto control = MakeControl({}, RGB(1, 2, 3), 40);
  control->paints = 0;
  EXPECT_EQ(control->SetBackground(std::nullopt, 90), 90);
  EXPECT_EQ(control->SetBackground(RGB(4, 5, 6), std::nullopt), 90);
  EXPECT_EQ(control->BackColor(), static_cast<int32_t>(RGB(4, 5, 6)));
  EXPECT_EQ(control->paints, 0);
}

TEST_F(ControlTest, FormCoordinatesBecomeTheControlsOwn) {
  ASSERT_TRUE(CreateForm());
  auto parent = MakeControl({.place = {.x = 20, .y = 10, .width = 150, .height = 100}});
  auto child = MakeControl({.place = {.parent = parent->index(), .x = 5, .y = 7, .width = 30, .height = 30}});
  EXPECT_EQ(child->ToLocalX(30), 5);
  EXPECT_EQ(child->ToLocalY(17), 0);
  EXPECT_EQ(parent->ToLocalX(0), -20);
}

}  // namespace
