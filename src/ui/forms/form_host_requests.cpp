// What the form answers its components beyond input: whether it has shown, a fresh picture
// of it, its cursors, where its unhandled messages go and the input method's window.

#include "app/shell/window_properties.h"
#include "ui/core/input_method.h"
#include "ui/forms/form_composition.h"
#include "ui/forms/form_input.h"
#include "ui/forms/form_properties.h"
#include "ui/forms/skin_form.h"

bool FormInput::FirstShowDone() const { return form_.Painting().IsFirstShowDone(); }

MemoryDc FormInput::ComposePicture(int component) {
  ComposeOptions options;
  options.componentIndex = component;
  return ComposeWindowImage(form_.WindowHandle(), options);
}

HCURSOR FormInput::OwnCursor() const { return form_.FormCursor(); }

HCURSOR FormInput::RestingCursor() const {
  return reinterpret_cast<HCURSOR>(ReadOwnProperty(form_.WindowHandle(), kFormCursorProperty));
}

WNDPROC FormInput::UnhandledProcedure() const {
  return reinterpret_cast<WNDPROC>(ReadOwnProperty(form_.WindowHandle(), kFormProcedureProperty));
}

void FormInput::SetUnhandledProcedure(WNDPROC procedure) { SetProcedureProperty(form_.WindowHandle(), procedure); }

void FormInput::PlaceCompositionWindow(POINT at) {
  CurrentInputMethod().MoveCompositionWindow(form_.WindowHandle(), at);
}
