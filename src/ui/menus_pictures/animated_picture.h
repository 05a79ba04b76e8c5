#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "app/shell/text.h"
#include "ui/controls/ui_control.h"
#include "ui/menus_pictures/animation_frames.h"

// Where an animated picture draws its frame.
enum AnimationDrawMode : int {
  kAnimationTopLeft = 0,  // natural size at the top-left corner (also every value not below)
  kAnimationStretched = 1,
  kAnimationCentred = 2,  // natural size in the middle
};

// The settings of AnimatedPicture::Create; what is not given takes the default noted.
struct AnimatedPictureCreateOptions {
  ControlPlacement place{};  // 100 x 60
  ByteSet image{};  // a GIF; any other image shows no frame
  int32_t backColor = -1;
  int backAlpha = 0;
  bool visible = true;
  bool disabled = false;
  const StatePainter* painter = nullptr;
  int drawMode = kAnimationTopLeft;
};

// A windowless player of an animated GIF: its frames are decoded once when the image is
// given, and each is shown for its own delay, optionally turned about the centre, over the
// background colour.
class AnimatedPicture : public UiControl {
 public:
  // The component index; the one it has when it is created already, 0 when the window is
  // not a registered library window. The frames are ready afterwards; playing waits for Play.
  int Create(HWND host, const AnimatedPictureCreateOptions& options = {});
  // With an angle (degrees, whole ones kept): stops, redraws turned and, when there are
  // frames, plays again from the first. Answers the angle.
  double RotationAngle(std::optional<double> angle = std::nullopt);
  // Splits the image held into its frames again; the frame count.
  int LoadFrames();
  // Takes new image bytes and splits them; playback and the screen stay as they are.
  int SetImage(const ByteSet& bytes);
  ByteSet GetImage() const { return state.image; }
  // From the first frame, or (resume) from the current one; the next frame follows 10 ms on.
  void Play(bool resume = false);
  void Stop();
  bool IsStopped() const { return !state.playing; }
  int FrameCount() const { return state.frames.Count(); }
  int CurrentFrame() const { return state.currentFrame; }
  // Hundredths of a second; 0 outside the frames.
  int FrameDelay(int frame) const { return state.frames.Delay(frame); }
  bool FramesReady() const { return state.frames.AllReady(); }
  UINT_PTR TimerId() const { return state.timer; }
  // The interval of the timer now running; 0 when none.
  int TimerInterval() const { return state.timer != 0 ? state.interval : 0; }
  int DrawMode() const { return state.drawMode; }

  // Shows the next frame and waits its delay.
  void OnTimer(HWND window, UINT message, UINT_PTR timerId, DWORD time) override;

  static constexpr int kFirstTick = 10;  // ms from Play to the first frame change

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  void Restart(int interval);

  // What a destroy takes back to a new control's.
  struct State {
    int currentFrame = 1;
    ByteSet image;
    AnimationFrames frames;
    int drawMode = kAnimationTopLeft;
    int rotationAngle = 0;
    bool playing = false;
    UINT_PTR timer = 0;
    int interval = 0;
  };
  State state;
};
