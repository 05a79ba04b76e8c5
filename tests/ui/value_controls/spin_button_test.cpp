// Tests come with the control.
