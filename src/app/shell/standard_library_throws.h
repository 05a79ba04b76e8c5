#pragma once

// Throws a std::exception whose text is "system error <code>", made without the heap: what the
// program's own std::__throw_system_error throws for a thread or lock operation that failed.
[[noreturn]] void ThrowSystemFailure(int code);
