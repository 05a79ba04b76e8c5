#pragma once

#include <functional>

// Wine's WinINet asserts, and so ends the process through the C runtime's abort(), when a TLS
// handshake through a proxy fails: it retries the connection straight to the server, whose
// address it never looked up (dlls/wininet/netconnection.c, NETCON_secure_connect). A handshake
// fails whenever the server never answers, answers in plain text or refuses, so that a call
// through the relay, which is a proxy, cannot keep it from happening.
//
// Runs the work on a thread of its own and waits for it without a limit (the work bounds
// itself). An abort() of the C runtime that Wine's libraries use, on that thread, holds the
// thread for good instead of ending the process: whatever it holds is the library's, and this
// returns false at once. True when the work ran to its end; false too when no thread started.
// An abort on any other thread ends the process as it would have.
bool RunHoldingAborts(const std::function<void()>& work);
