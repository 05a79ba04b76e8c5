#include "ui/core/component_registry.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

void SkinForm::OnNcDestroy(HWND window) {
  if (input.mouseRestTimerRunning) KillTimer(window, kMouseRestTimerId);
  input.mouseRestTimerRunning = false;
  EndModalRun();
  pictures.backgroundCache.Reset();
  pictures.composite.Reset();
  crossFade.source.Reset();
  caption.background.Reset();
  background.image.Reset();
  ownMethodThunks.clear();
  if (binding.window == window) {
    binding.window = nullptr;
    binding.owner = nullptr;
    SetHostWindow(nullptr);
  }
  binding.closeRequested = false;
  sizing.maximized = sizing.minimized = false;
  input = Input{};
}

int SkinForm::CountModalForms() { return -1; }

void SkinForm::ListAllComponents(std::vector<int>&, std::vector<int>&, std::vector<RECT>&) {}

SkinForm* FormOfWindow(HWND window) {
  RegistryEntry* entry = RegistryEntryOf(window);
  return entry ? dynamic_cast<SkinForm*>(entry->form) : nullptr;
}
