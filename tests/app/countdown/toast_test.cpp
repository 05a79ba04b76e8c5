#include <gtest/gtest.h>

#include "app/countdown/toast.h"
#include "app/shell/program_constants.h"
#include "countdown_window_fixture.h"
#include "ui/drawing/text_measure.h"

namespace {

using ToastTest = test::CountdownWindowTest;

TEST_F(ToastTest, ShowsCentredAndTopmostForItsTimeThenCloses) {
  HWND shown = nullptr;
  RECT placed{};
  LONG_PTR exStyle = 0;
  std::string text;
  test::PixelBuffer pixels;
  DuringNextWait(700, [&] {
    shown = ToastWindowHandle();
    GetWindowRect(shown, &placed);
    exStyle = GetWindowLongPtrW(shown, GWL_EXSTYLE);
    text = ToastText();
    Toast->form->Redraw(true, true);
    GdiFlush();
    pixels = test::ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(Toast->form->Painting().Composite().Dc(), OBJ_BITMAP)));
    test::SaveScreenshot(pixels, "toast");
  });
  const uint64_t start = GetTickCount64();
  ShowToast("当前倒计时时间，已修改成功");
  const uint64_t elapsed = GetTickCount64() - start;
  ASSERT_NE(shown, nullptr);
  EXPECT_GE(placed.right - placed.left, 320) << "the layout's width at the least";
  EXPECT_EQ(placed.bottom - placed.top, 120);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR((placed.left + placed.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((placed.top + placed.bottom) / 2, (work.top + work.bottom) / 2, 1);
  EXPECT_NE(exStyle & WS_EX_TOPMOST, 0);
  EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0) << "not in the taskbar";
  EXPECT_EQ(text, "当前倒计时时间，已修改成功");
  ASSERT_GE(pixels.width, 320);
  EXPECT_NEAR(pixels.AlphaAt(160, 20), 191, 3) << "the dark panel";
  EXPECT_EQ(pixels.AlphaAt(2, 2), 0) << "transparent around it";
  int white = 0;
  for (int y = 45; y < 75; ++y)
    for (int x = 75; x < 295; ++x) white += (pixels.At(x, y) & 0xFFFFFF) > 0xC0C0C0 ? 1 : 0;
  EXPECT_GT(white, 100) << "the white text";
  // The whole message: its last two characters "成功" stand where a cut text would have ended.
  int end = 0;
  for (int y = 45; y < 75; ++y)
    for (int x = 283; x < 315; ++x) end += (pixels.At(x, y) & 0xFFFFFF) > 0xC0C0C0 ? 1 : 0;
  EXPECT_GT(end, 60) << "the end of the text";
  int yellow = 0;
  for (int y = 45; y < 70; ++y)
    for (int x = 40; x < 65; ++x) yellow += pixels.RgbAt(x, y) > 0x808000 && ((pixels.At(x, y) >> 8) & 0xFF) > 120 ? 1 : 0;
  EXPECT_GT(yellow, 50) << "the warning sign";
  EXPECT_GE(elapsed, 1500u);
  EXPECT_LT(elapsed, 4000u);
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_FALSE(IsToastShowing());
}

// Every message shows whole, whatever the font measures (the fallback family here is wider
// than the one on a user's system): its text runs to where the whole line ends, with room
// before the toast's right edge and no ellipsis in its place.
TEST_F(ToastTest, EachMessageShowsWhole) {
  const struct {
    const char* text;
    const char* screenshot;
  } messages[] = {
      {"请选择可以播放的MP3铃声文件", "toast_unplayable_ringtone"},
      {"铃声文件不存在，请重新选择铃声", "toast_ringtone_missing"},
      {"当前倒计时时间，已修改成功", "toast"},
      {"你输入的时间不规范请重试", "toast_bad_time"},
  };
  for (const auto& m : messages) {
    SCOPED_TRACE(m.screenshot);
    test::PixelBuffer pixels;
    DuringNextWait(700, [&] {
      Toast->form->Redraw(true, true);
      GdiFlush();
      pixels = test::ReadDibPixels(static_cast<HBITMAP>(GetCurrentObject(Toast->form->Painting().Composite().Dc(), OBJ_BITMAP)));
    });
    ShowToast(m.text);
    ASSERT_FALSE(pixels.empty());
    test::SaveScreenshot(pixels, m.screenshot);
    int textEnd = 0;  // one past the rightmost white pixel of the text line
    for (int y = 45; y < 75; ++y)
      for (int x = 75; x < pixels.width; ++x)
        if ((pixels.At(x, y) & 0xFFFFFF) > 0xC0C0C0 && x + 1 > textEnd) textEnd = x + 1;
    const int whole = MeasureText(m.text, AppFontName, 15, 1);
    EXPECT_GE(textEnd, 75 + whole - 8) << "the line ends where the whole text does";
    EXPECT_GE(pixels.width - textEnd, 20) << "clear of the right edge";
  }
}

TEST_F(ToastTest, ASecondToastReplacesTheTextAndRestartsTheTime) {
  std::string later;
  DuringNextWait(600, [&] {
    ShowToast("你输入的时间不规范请重试");  // returns at once
    later = ToastText();
  });
  const uint64_t start = GetTickCount64();
  ShowToast("当前倒计时时间，已修改成功");
  EXPECT_EQ(later, "你输入的时间不规范请重试");
  EXPECT_GE(GetTickCount64() - start, 2100u);
}

TEST_F(ToastTest, DelayWithMessagesWaitsWithMessagesFlowingAndKeepsAQuit) {
  const uint64_t start = GetTickCount64();
  EXPECT_TRUE(DelayWithMessages(200));
  EXPECT_GE(GetTickCount64() - start, 195u);
  PostQuitMessage(3);
  DelayWithMessages(100);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is posted again";
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
