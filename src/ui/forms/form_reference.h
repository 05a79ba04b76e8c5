#pragma once

#include <windows.h>

class SkinForm;

// Which form object a piece of code works on, without owning it. Binding changes only the
// object referred to: nothing is copied, the previous object is not destroyed, and it is
// answered so that the caller can bind it again. Only forms of this process can be bound:
// through their windows or their registry indexes, never through an address.
class FormReference {
 public:
  FormReference() = default;
  explicit FormReference(SkinForm* form) : form_(form) {}

  SkinForm* Get() const { return form_; }
  SkinForm* operator->() const { return form_; }
  explicit operator bool() const { return form_ != nullptr; }

  // The form of the window when it is a form's window; else the form of the registry index
  // (for a freed entry, the form that used it last, while that object exists). Answers the
  // form held before; nullptr when none was held or nothing fits, and then the reference
  // stays as it was.
  SkinForm* BindToWindow(HWND window, int registryIndex = 0);
  // The form of the window only.
  SkinForm* BindToWindowHandle(HWND window);
  // 1 once the form is bound; 0 for none, and the reference stays.
  int AttachObject(SkinForm* form);

 private:
  SkinForm* form_ = nullptr;
};
