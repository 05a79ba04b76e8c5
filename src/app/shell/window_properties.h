#pragma once

#include <windows.h>

#include <cstdint>

// Window properties and queries that every layer of the library reads.

// True when the window belongs to this process; the library trusts the properties it reads
// (registry index, shadow window, flags) only on such windows.
bool IsOwnProcessWindow(HWND window);

// A library property's value read as a number, 0 when absent or on a foreign window.
intptr_t ReadOwnProperty(HWND window, const wchar_t* name);

// Stores a number as a window property.
void SetNumberProperty(HWND window, const wchar_t* name, intptr_t value);

bool IsLayeredWindow(HWND window);
