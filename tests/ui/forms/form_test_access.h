#pragma once

#include "ui/forms/skin_form.h"

// The records a form and its parts keep, for a test that sets up a state the form's own
// operations do not reach directly (a flag the system sets in the middle of a loop, a size
// the window procedure remembers) or reads what no operation answers.
struct FormTestAccess {
  template <typename Part>
  static auto& State(Part& part) {
    return part.state_;
  }
  template <typename Part>
  static auto& Kept(Part& part) {
    return part.kept_;
  }
  static auto& BindingOf(SkinForm& form) { return form.binding_; }
  static auto& KeptOf(SkinForm& form) { return form.kept_; }
  static SkinForm::Handlers& HandlersOf(SkinForm& form) { return form.handlers_; }
  static SkinForm::KeptHandlers& KeptHandlersOf(SkinForm& form) { return form.keptHandlers_; }
};
