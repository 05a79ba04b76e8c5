#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/shell/event_args.h"
#include "app/shell/text.h"
#include "ui/controls/ui_control.h"
#include "ui/drawing/gdip_owners.h"
#include "ui/drawing/memory_dc.h"
#include "ui/drawing/memory_stream.h"
#include "ui/menus_pictures/image_layout.h"

// The settings of PictureBox::Create; what is not given takes the default noted.
struct PictureBoxCreateOptions {
  ControlPlacement place{};  // 200 x 160
  ByteSet image{};
  ImageDrawMode imageMode = kImageTopLeft;
  int32_t backColor = -1;  // laid over the picture
  int backAlpha = 0;
  const StatePainter* painter = nullptr;
};

// A picture decoded once into a premultiplied bitmap of its own size, turned about its
// centre when asked (what turns out beyond that size is lost).
struct PictureBitmap {
  OwnedGdipBitmap bitmap;
  int width = 0, height = 0;
};
// Empty for empty bytes or bytes that do not decode.
PictureBitmap LoadImageBitmap(const ByteSet& bytes, float angle = 0, bool rotate = false);

// A windowless picture laid out by an ImageDrawMode, optionally turned, under an optional
// overlay colour and frame. It can run a slide show of further pictures, each faded in over
// the picture in twelve steps of 100 ms and shown for the interval; hiding the control
// pauses the show, showing it again resumes it. It reports every mouse move over it, in
// the form's coordinates, to a routine.
class PictureBox : public UiControl {
 public:
  ~PictureBox() override;

  static constexpr int kDefaultInterval = 3000;  // ms per slide
  static constexpr int kShortestInterval = 1000;
  static constexpr int kFadeInterval = 100;      // ms per fade step
  static constexpr int kFadeSteps = 12;
  static constexpr int kFadeAlphaStep = 21;

  // The component index; the one it has when it is created already, 0 when the window is
  // not a registered library window.
  int Create(HWND host, const PictureBoxCreateOptions& options = {});
  // Takes the bytes (the current ones when none are given) and the mode when given and
  // shows the picture unturned, whatever angle is stored; presents only with redraw.
  void SetImage(const std::optional<ByteSet>& bytes, std::optional<int> mode = std::nullopt, bool redraw = true);
  ByteSet GetImage() const { return state.image; }
  // With an angle (degrees): turns the picture by it and redraws. Answers the angle.
  float RotationAngle(std::optional<float> angle = std::nullopt);

  // The new slide count.
  int AddSlide(const ByteSet& bytes);
  // Stops the show and forgets the slides.
  void ClearSlides();
  // The interval is 3000 ms when not given and at least 1000 ms; stretched slides fill the
  // inside of the frame, others stand at their own size in its top-left corner.
  void StartSlideShow(std::optional<int> interval = std::nullopt, bool stretch = false);
  // Shows the current slide (the first when none) and starts both timers again.
  void ResumeSlideShow();
  // Stops both timers and puts the picture back; keepStopped ends the show, else it only waits.
  void PauseSlideShow(bool keepStopped);
  void StopSlideShow() { PauseSlideShow(true); }
  bool IsPlaying() const { return state.playing; }
  // A number from 1 to the slide count becomes the current slide. Answers the current slide.
  int CurrentSlide(std::optional<int> number = std::nullopt);
  // Called with [host window, component index, x, y] at every mouse move over the control.
  void SetMouseMoveHandler(UserRoutine routine) { mouseMoveRoutine = std::move(routine); }
  // Gives up the picture, the slides and both timers; every setting but the angle and the
  // mouse-move routine returns to zero.
  void Release();

  int Interval() const { return state.interval; }
  int FadeAlpha() const { return state.fadeAlpha; }
  int FadeStep() const { return state.fadeStep; }
  UINT_PTR SlideTimerId() const { return state.slideTimer; }
  UINT_PTR FadeTimerId() const { return state.fadeTimer; }
  int PictureWidth() const { return state.picture.width; }
  int PictureHeight() const { return state.picture.height; }
  int SlideCount() const { return static_cast<int>(state.slides.size()); }

  // A paint while one runs is dropped.
  void Paint(PaintReason reason, intptr_t value1 = 0, intptr_t value2 = 0) override;
  void OnTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time) override;

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnVisibilityChanged(bool shown) override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  // One step of the fade: the current slide over the snapshot, blended onto the surface at
  // the fade alpha, presented.
  void PaintSlideFade();
  void StartFadeTimer();
  void StopTimers();
  void TakeSnapshot();

  // What Release takes back to zero.
  struct State {
    ByteSet image;
    ImageDrawMode imageMode = kImageTopLeft;
    UINT_PTR slideTimer = 0;
    std::vector<ByteSet> slides;
    int currentSlide = 0;
    int interval = 0;
    int fadeAlpha = 0;
    UINT_PTR fadeTimer = 0;
    int fadeStep = 0;
    bool stretchSlides = false;
    MemoryDc snapshot;  // the picture as last painted, which the slides fade in over
    bool playing = false;
    bool painting = false;
    PictureBitmap picture;
  };
  State state;
  // Kept through Release.
  float rotationAngle = 0;
  UserRoutine mouseMoveRoutine;
  DecodedImage slideImage;  // the current slide, decoded once for its fade
};
