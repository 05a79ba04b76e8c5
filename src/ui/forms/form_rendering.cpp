#include "ui/forms/form_rendering.h"

#include "ui/core/component_registry.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

void SkinForm::Redraw(bool, bool) {
  RECT client{};
  if (!binding.window || !GetClientRect(binding.window, &client)) return;
  const MemoryDc& cache = pictures.backgroundCache;
  if (!cache || cache.Width() != client.right || cache.Height() != client.bottom)
    pictures.backgroundCache = CreateMemoryDc(client);
}

int SkinForm::ExcludeComponentsFromClip(HDC) { return 0; }

int SkinForm::IntersectClipWithComponents(HDC) { return 0; }

int DrawComponentAndHook(HWND, const UserRoutine&, int, intptr_t, Gdiplus::GpGraphics*, HDC) { return 1; }
