#pragma once

#include <windows.h>

#include <string>

#include "ui/controls/button_bar.h"
#include "ui/forms/caption_button_bar.h"

// A form's caption buttons as a ButtonBar: what the forms reach through CaptionButtonBar.
class FormCaptionBar final : public CaptionButtonBar {
 public:
  bool Exists() const override { return bar.HasHostWindow(); }
  int Create(HWND host, int x, int y, int width, int height, const ImageStrip& strip) override;
  int AddButton(const CaptionButtonFrames& frames, const std::string& tip) override;
  bool ModifyButton(int position, const CaptionButtonFrames& frames, const std::string& tip, bool redraw) override;
  std::string GetButtonTip(int position) const override { return bar.GetButtonTip(position); }
  void SetButtonClickHandler(UserRoutine routine) override { bar.SetButtonClickHandler(std::move(routine)); }
  void TopLayer() override { bar.TopLayer(true, true); }
  void SetBounds(int x, int y) override { bar.SetBounds(x, y); }
  int Width() const override { return bar.BarWidth(); }
  int ComponentIndex() const override { return bar.GetComponentIndex(); }
  void Close() override { bar.CloseComponent(); }

  ButtonBar& Bar() { return bar; }

 private:
  ButtonBar bar;
};

// From now on every form builds its caption buttons as a FormCaptionBar.
void InstallFormCaptionButtons();
