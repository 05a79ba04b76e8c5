#!/bin/sh
# Runs a Windows program with a Wine loader as a shell of the host runs it, and writes the
# loader's exit status to RESULT when it ends:
#
#   host_exit_status.sh RESULT LOADER PROGRAM [ARGUMENT...]
#
# A Windows parent reads the code the program ended with even when the process died of a signal
# on its way out (Wine's server keeps the code it was given); the host's shell sees the signal,
# a segmentation fault as 139. The status goes in whole: RESULT appears with it or not at all.
result=$1
loader=$2
shift 2
"$loader" "$@" </dev/null >/dev/null 2>&1
status=$?
printf '%s\n' "$status" >"$result.part" && mv -f "$result.part" "$result"
