#include "ui/controls/form_caption_bar.h"

#include <memory>

namespace {

std::unique_ptr<CaptionButtonBar> MakeFormCaptionBar() { return std::make_unique<FormCaptionBar>(); }

}  // namespace

int FormCaptionBar::Create(HWND host, int x, int y, int width, int height, const ImageStrip& strip) {
  return bar.Create(host, strip, {.place = {.x = x, .y = y, .width = width, .height = height}});
}

int FormCaptionBar::AddButton(const CaptionButtonFrames& frames, const std::string& tip) {
  return bar.AddButton({.normalImage = frames.normal,
                        .hoverImage = frames.hover,
                        .pressedImage = frames.pressed,
                        .disabledImage = frames.disabled,
                        .tip = tip});
}

bool FormCaptionBar::ModifyButton(int position, const CaptionButtonFrames& frames, const std::string& tip,
                                  bool redraw) {
  return bar.ModifyButton(position,
                          {.normalImage = frames.normal,
                           .hoverImage = frames.hover,
                           .pressedImage = frames.pressed,
                           .disabledImage = frames.disabled,
                           .tip = tip},
                          redraw);
}

void InstallFormCaptionButtons() { InstallCaptionButtonBarMaker(&MakeFormCaptionBar); }
