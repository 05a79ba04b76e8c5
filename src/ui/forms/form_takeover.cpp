// Making windows the library did not create into forms: a top-level window taken over in
// place, or a window embedded as a child of its host.

#include "ui/forms/skin_form.h"

HWND SkinForm::TakeOverWindow(HWND, const TakeOverOptions&) { return nullptr; }
HWND SkinForm::TakeOverChildWindow(HWND, const EmbedOptions&) { return nullptr; }
