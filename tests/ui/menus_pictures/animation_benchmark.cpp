// What one animation frame of a 100-frame, 200 x 150 GIF costs: the player's tick (the next
// ready frame blitted into the control's surface, the surface composed into the form's
// picture), and the blit of a ready frame alone, against decoding one frame, which the player
// does only once per frame when the image is given: selecting the frame in the decoded GIF and
// copying it into a bitmap.

#include <windows.h>

#include <cstdio>
#include <vector>

#include "../forms/benchmark_library.h"
#include "../forms/first_show.h"
#include "gif_samples.h"
#include "ui/core/form_presenter.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_stream.h"
#include "ui/menus_pictures/animated_picture.h"
#include "ui/menus_pictures/animation_frames.h"

namespace {

namespace flat = Gdiplus::DllExports;

constexpr int kFrames = 100, kWidth = 200, kHeight = 150;
constexpr GUID kTimeDimension = {0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};

// Presents nothing: the figures are of the drawing, not of the system's window update.
class NoPresenter final : public FormPresenter {
 public:
  void PresentLayered(HWND, HDC) override {}
  void PresentLayeredArea(HWND, HDC, const RECT&) override {}
  void CopyToWindow(HWND, HDC, int, int, bool) override {}
};

}  // namespace

int main() {
  const test::BenchmarkLibrary library;
  if (!library) return 1;
  std::vector<test::GifFrame> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back({static_cast<uint8_t>(i * 2), 4});
  const std::vector<uint8_t> gif = test::MakeGif(kWidth, kHeight, frames);
  NoPresenter presenter;
  SetFormPresenterForTesting(&presenter);
  {
    SkinForm form;
    HWND window = form.Create(test::BenchmarkFormOptions(400, 300));
    if (!window) {
      std::printf("no window\n");
      SetFormPresenterForTesting(nullptr);
      return 1;
    }
    test::ShowUntilFirstPaint(form);
    AnimatedPicture picture;
    double load = test::Time([&] {
      picture.Create(window, {.place = {.x = 10, .y = 10, .width = kWidth, .height = kHeight}, .image = gif});
    });
    picture.Play();
    constexpr int kTicks = 300;
    for (int i = 0; i < 20; ++i) picture.OnTimer(nullptr, WM_TIMER, picture.TimerId(), 0);
    const double tick = test::Time([&] {
      for (int i = 0; i < kTicks; ++i) picture.OnTimer(nullptr, WM_TIMER, picture.TimerId(), 0);
    }) / kTicks;

    // A ready frame blitted alone.
    AnimationFrames ready;
    ready.Load(gif);
    const OwnedGdipBitmap target = NewArgbBitmap(kWidth, kHeight);
    Gdiplus::GpGraphics* graphics = nullptr;
    flat::GdipGetImageGraphicsContext(target.get(), &graphics);
    const OwnedGdipGraphics owned(graphics);
    const double blit = test::Time([&] {
      for (int i = 0; i < kTicks; ++i)
        flat::GdipDrawImageRectI(graphics, ready.Frame(1 + i % kFrames), 0, 0, kWidth, kHeight);
    }) / kTicks;

    // Decoding one frame: selected in the decoded GIF and copied into a bitmap.
    StreamImage decoded;
    decoded.LoadFromBytes(gif);
    GUID dimension = kTimeDimension;
    const double decode = test::Time([&] {
      for (int i = 0; i < kTicks; ++i) {
        flat::GdipImageSelectActiveFrame(decoded.GetImage(), &dimension, static_cast<UINT>(i % kFrames));
        const OwnedGdipBitmap copy = NewArgbBitmap(kWidth, kHeight);
        Gdiplus::GpGraphics* g = nullptr;
        flat::GdipGetImageGraphicsContext(copy.get(), &g);
        flat::GdipDrawImageRectI(g, decoded.GetImage(), 0, 0, kWidth, kHeight);
        flat::GdipDeleteGraphics(g);
      }
    }) / kTicks;

    std::printf("splitting the %d-frame %d x %d GIF once: %.3f ms\n", kFrames, kWidth, kHeight, load * 1000);
    std::printf("one animation frame (tick, blit into the surface, compose): %.3f ms\n", tick * 1000);
    std::printf("the blit of a ready frame: %.3f ms\n", blit * 1000);
    std::printf("decoding one frame: %.3f ms\n", decode * 1000);
    std::printf("a blit against a decode: %.3f; a whole tick against a decode: %.3f\n", blit / decode, tick / decode);
  }
  SetFormPresenterForTesting(nullptr);
  return 0;
}
