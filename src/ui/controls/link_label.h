#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "ui/controls/ui_control.h"

inline constexpr COLORREF kLinkHotColor = RGB(49, 106, 197);
inline constexpr COLORREF kLinkVisitedColor = RGB(128, 0, 0);

// The settings of LinkLabel::Create; what is not given takes the default noted.
struct LinkLabelCreateOptions {
  ControlPlacement place{};  // 150 x 25
  std::string caption{};
  std::string target{};
  COLORREF hotColor = kLinkHotColor;
  COLORREF visitedColor = kLinkVisitedColor;
  // Passed on as they come: 0 and 0 show no background.
  int32_t backColor = 0;
  int backAlpha = 0;
  // A plain two-pixel frame; a configured style replaces it with its own border.
  bool frame = false;
  COLORREF frameColor = 0;
  const StatePainter* style = nullptr;
};

// One line of text that changes colour while the mouse is over it and once it has been
// followed, shows a hand cursor, and opens its target with the system's URL handler when
// clicked; the application may veto the opening through its click routine.
class LinkLabel : public UiControl {
 public:
  // The link's component index; the one it has when it is created already, 0 when the
  // window is not a registered library window.
  int Create(HWND host, const LinkLabelCreateOptions& options = {});
  // Without a value they read; a value is stored.
  std::string Target(std::optional<std::string> text = std::nullopt);
  std::string ExtraText(std::optional<std::string> text = std::nullopt);
  // Marks the link visited (repainting the first time) and opens the target while opening
  // is on and the target is not empty. Always 1.
  int Open();
  // Sets those given and redraws.
  void SetColors(std::optional<COLORREF> fontColor, std::optional<COLORREF> hotColor = std::nullopt,
                 std::optional<COLORREF> visitedColor = std::nullopt);
  bool IsVisited() const { return state.visited; }
  bool IsLinkHot() const { return state.hot; }
  // Asked with [host window, component index] before a click opens the link; only an answer
  // of exactly 1 lets it open.
  void SetLinkClickHandler(UserRoutine routine) { clickRoutine = std::move(routine); }
  // A GDI+ TextRenderingHint; taken at the next paint, where 0 becomes anti-aliased and
  // grid-fitted.
  void SetTextRenderingHint(int hint) { textRenderingHint = hint; }
  int TextRenderingHint() const { return textRenderingHint; }
  // Back to a new link's colours, frame, target and states; the click routine, rendering
  // hint and click switch stay. Answers an empty text.
  std::string ResetLink();
  // Only the lowest bit of the value counts. Answers whether clicks are now ignored.
  bool EnableClick(int on);
  COLORREF HotColor() const { return state.hotColor; }
  COLORREF VisitedColor() const { return state.visitedColor; }
  int BorderWidth() const { return state.borderWidth; }
  int CornerRadius() const { return state.cornerRadius; }

 protected:
  std::optional<intptr_t> HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnClickNotice() override;
  void DrawContent(GdipCanvas& canvas) override;

 private:
  void OnClick();
  COLORREF TextColor(const FontRecord& font) const;

  // What a reset or destroy takes back to a new link's.
  struct State {
    bool openOnClick = true;
    COLORREF hotColor = kLinkHotColor;
    COLORREF visitedColor = kLinkVisitedColor;
    int borderWidth = 0;
    COLORREF borderColor = 0;
    int cornerRadius = 0;
    bool visited = false;
    std::string target;
    std::string extraText;
    bool hot = false;
  };
  State state;
  // Kept through a reset and a destroy: the application's switches.
  UserRoutine clickRoutine;
  int textRenderingHint = 0;
  bool clicksOff = false;
};
