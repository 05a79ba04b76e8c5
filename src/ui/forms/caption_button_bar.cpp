#include "ui/forms/caption_button_bar.h"

namespace {
CaptionButtonBarMaker installedMaker = nullptr;
}  // namespace

void InstallCaptionButtonBarMaker(CaptionButtonBarMaker maker) { installedMaker = maker; }

std::unique_ptr<CaptionButtonBar> MakeCaptionButtonBar() {
  return installedMaker ? installedMaker() : nullptr;
}
