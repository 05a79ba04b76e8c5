#include "ui/forms/form_skin.h"

#include "ui/forms/skin_form.h"

void SkinForm::DrawSkin(GdipCanvas&) {}

RECT SkinForm::GetContentRect() const {
  RECT client{};
  if (binding.window) GetClientRect(binding.window, &client);
  return RECT{border.width, border.width, client.right - border.width, client.bottom - border.width};
}
