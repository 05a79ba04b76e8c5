#pragma once

// Ids of the program's built-in data (RCDATA in program.rc).

#define IDR_RINGTONE_BELL 301
#define IDR_RINGTONE_VOICE 302
#define IDR_RINGTONE_PIANO1 303
#define IDR_RINGTONE_PIANO2 304
