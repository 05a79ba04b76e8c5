#!/bin/sh
# Moves the display's own pointer to a point of the screen, as a hand on a mouse moves it, and
# writes xdotool's status to RESULT once the pointer is there:
#
#   display_pointer.sh RESULT X Y
#
# Wine then learns where the pointer went only from what the display tells its windows, as with a
# person's mouse; input given through Wine (SendInput) tells Wine itself where the pointer is. The
# status goes in whole: RESULT appears with it or not at all.
result=$1
timeout 20 xdotool mousemove --sync "$2" "$3" </dev/null >/dev/null 2>&1
status=$?
printf '%s\n' "$status" >"$result.part" && mv -f "$result.part" "$result"
