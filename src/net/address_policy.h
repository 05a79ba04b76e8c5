#pragma once

#include <string_view>

// Which addresses the program may talk to. Everything it sends or fetches (the server's
// calls, the time page, the update) goes over https, so that nobody on the way can read
// the requests or hand the program another executable.

// True for an https address. A plain http address of 127.0.0.1 counts only after
// AllowLoopbackHttpForTesting(true): the tests' local server speaks plain http.
bool IsPermittedAddress(std::string_view address);

// Whether the address begins with "https://" (any case).
bool IsHttpsAddress(std::string_view address);

void AllowLoopbackHttpForTesting(bool allow);
