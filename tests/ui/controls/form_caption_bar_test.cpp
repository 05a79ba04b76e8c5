#include "ui/controls/form_caption_bar.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/builtin_resources.h"
#include "control_fixture.h"
#include "resource_ids.h"

namespace {

using test::ControlTest;

class FormCaptionBarTest : public ControlTest {
 protected:
  void TearDown() override {
    InstallCaptionButtonBarMaker(nullptr);
    ControlTest::TearDown();
  }
};

// The form's caption bar in style 0: skin, menu, minimise, maximise, close.
TEST_F(FormCaptionBarTest, InstalledMakerGivesABarThatBuildsOnAForm) {
  ASSERT_TRUE(CreateForm(true, 400, 200));
  InstallCaptionButtonBarMaker(nullptr);
  EXPECT_EQ(MakeCaptionButtonBar(), nullptr);
  InstallFormCaptionButtons();
  std::unique_ptr<CaptionButtonBar> bar = MakeCaptionButtonBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->Exists());

  ImageStrip strip;
  ASSERT_EQ(strip.LoadStrip(LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE0), 0x7F007F), 30);
  const int x = 400 - 154 + 2, y = -2;
  const int index = bar->Create(window, x, y, 154, 21, strip);
  ASSERT_GE(index, 1);
  EXPECT_TRUE(bar->Exists());
  EXPECT_EQ(bar->ComponentIndex(), index);
  EXPECT_EQ(bar->Width(), 154);

  struct Entry {
    CaptionButtonFrames frames;
    const char* tip;
  };
  const Entry entries[] = {{{6, 7, 8, 9}, "换肤"},
                           {{11, 12, 13, 14}, "菜单"},
                           {{15, 16, 17, 18}, "最小化"},
                           {{19, 20, 21, 22}, "最大化"},
                           {{27, 28, 29, 30}, "关闭"}};
  int expected = 0;
  for (const Entry& entry : entries) EXPECT_EQ(bar->AddButton(entry.frames, entry.tip), ++expected);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(bar->GetButtonTip(n), entries[n - 1].tip);
  EXPECT_EQ(bar->GetButtonTip(6), "");

  auto* concrete = dynamic_cast<FormCaptionBar*>(bar.get());
  ASSERT_NE(concrete, nullptr);
  ButtonBar& buttons = concrete->Bar();
  EXPECT_EQ(buttons.GetButtonRect(5).right, 154) << "the frames' sizes fill the bar";
  EXPECT_EQ(buttons.GetButtonRect(5).right - buttons.GetButtonRect(5).left, 42);

  EXPECT_TRUE(bar->ModifyButton(4, {23, 24, 25, 26}, "还原", false));
  EXPECT_EQ(bar->GetButtonTip(4), "还原");
  EXPECT_EQ(buttons.GetButton(4)->disabledImage, 26);
  EXPECT_TRUE(bar->ModifyButton(4, {19, 20, 21, std::nullopt}, "最大化", true));
  EXPECT_EQ(buttons.GetButton(4)->disabledImage, 26) << "a frame not given stays";
  EXPECT_FALSE(bar->ModifyButton(6, {1, 1, 1, std::nullopt}, "无", true));

  bar->TopLayer();
  EXPECT_EQ(buttons.TopLayer(false, false), 1);

  std::vector<std::vector<intptr_t>> clicks;
  bar->SetButtonClickHandler([&](const EventArgs& args) -> intptr_t {
    clicks.push_back(args.Items());
    return 1;
  });
  bar->SetBounds(x - 10, 0);
  const POINT close{x - 10 + 154 - 20, 10};
  for (const UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
    SendMessageW(window, message, 0, MAKELPARAM(close.x, close.y));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (std::vector<intptr_t>{reinterpret_cast<intptr_t>(window), index, 5}));

  bar->Close();
  EXPECT_FALSE(bar->Exists());
  EXPECT_EQ(bar->GetButtonTip(1), "");
}

// Style 1 gives no disabled frames: a disabled button keeps its normal frame.
TEST_F(FormCaptionBarTest, ButtonWithoutADisabledFrameShowsItsNormalFrame) {
  ASSERT_TRUE(CreateForm(true, 400, 200));
  InstallFormCaptionButtons();
  std::unique_ptr<CaptionButtonBar> bar = MakeCaptionButtonBar();
  ASSERT_NE(bar, nullptr);
  ImageStrip strip;
  ASSERT_EQ(strip.LoadStrip(LoadBuiltinResource(IDR_CAPTION_BUTTONS_IMAGE1)), 18);
  ASSERT_GE(bar->Create(window, 400 - 151 + 2, -3, 151, 21, strip), 1);
  const CaptionButtonFrames styleOne[] = {
      {16, 17, 18, std::nullopt}, {13, 14, 15, std::nullopt}, {10, 11, 12, std::nullopt},
      {4, 5, 6, std::nullopt},    {1, 2, 3, std::nullopt},
  };
  for (const CaptionButtonFrames& frames : styleOne) bar->AddButton(frames, "x");
  ButtonBar& buttons = dynamic_cast<FormCaptionBar&>(*bar).Bar();
  EXPECT_EQ(buttons.GetButtonRect(5).right, 151);
  EXPECT_EQ(buttons.GetButton(5)->disabledImage, 1);

  auto surface = [&] {
    GdiFlush();
    return test::ReadDibPixels(entry()->Component(bar->ComponentIndex())->surface.Bitmap()).pixels;
  };
  const auto normal = surface();
  ASSERT_TRUE(buttons.SetButtonDisabled(5));
  EXPECT_EQ(surface(), normal);
  EXPECT_EQ(buttons.HitTest(400 - 151 + 2 + 140, 5), 0);
}

}  // namespace
