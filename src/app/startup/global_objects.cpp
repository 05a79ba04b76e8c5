#include "app/startup/global_objects.h"

#include <vector>

#include "app/countdown/main_window.h"
#include "app/countdown/toast.h"
#include "app/main_menu/about_box.h"
#include "app/settings/settings_window.h"
#include "app/update/update_window.h"
#include "app/shell/global_object.h"
#include "ui/core/component_registry.h"
#include "ui/core/fonts.h"
#include "ui/drawing/color_matrix.h"
#include "ui/drawing/image_strip.h"
#include "ui/value_controls/check_box.h"

namespace {

// Every long-lived object of the program, in creation order. Destruction walks the same
// list in the same order.
const std::vector<GlobalObjectSlot*>& CreationOrder() {
  static const std::vector<GlobalObjectSlot*> list = {
      // The windows first: they go while the registry and the fonts they release into remain.
      &MainWindow,
      &SettingsWindow,
      &Toast,
      &AboutWindow,
      &UpdateWindowObject,
      &DefaultFont,
      &ComponentRegistry,
      &ComponentFontTable,
      &TintStreamImage,
      &TintImageSize,
      &CheckMarkStrip,
  };
  return list;
}

}  // namespace

void CreateGlobalObjects() {
  for (GlobalObjectSlot* slot : CreationOrder()) slot->Create();
}

void DestroyGlobalObjects() {
  for (GlobalObjectSlot* slot : CreationOrder()) slot->Destroy();
}
