// What the input part answers about its state, to its host's callers and to the other
// parts: which component is focused, hot or holding the mouse, the cross-fade the components
// blend with, and the message the form handled last. The parts below input read it here.

#include "ui/forms/form_input.h"
#include "ui/forms/skin_form.h"

int FormInput::FocusedComponent() const { return state_.focused; }
int FormInput::HotComponent() const { return state_.hot; }
int FormInput::MouseHolder() const { return state_.mouseHolder; }
CrossFadeView FormInput::CrossFade() const { return form_.Background().CrossFadeNow(); }

void FormInput::NoteMessage(UINT message) { kept_.lastMessage = message; }
UINT FormInput::LastMessage() const { return kept_.lastMessage; }
