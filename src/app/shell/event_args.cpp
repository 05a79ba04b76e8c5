#include "app/shell/event_args.h"

intptr_t CallRoutineWithArgs(const UserRoutine& routine, const EventArgs& args) {
  return routine ? routine(args) : 0;
}
