#include "ui/core/component_registry.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

void SkinForm::OnShowWindow(HWND, bool, LPARAM) {}
