#pragma once

#include "ui/forms/skin_form.h"

// The records a form and its parts keep, for the few tests that set up a state no operation
// of the form reaches (a picture only a running show makes, a flag the system sets in the
// middle of a loop); every other test goes through the form's own operations.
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
};
