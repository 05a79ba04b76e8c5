// The runtime's helper for a failed thread or lock operation, in the program's form (see
// app/shell/standard_library_throws.cpp): linked into the product alone, since the runtime's own
// form comes with its streams, which the product does not use.
#include <bits/functexcept.h>

#include "app/shell/standard_library_throws.h"

void std::__throw_system_error(int code) { ThrowSystemFailure(code); }
