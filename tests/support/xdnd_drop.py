#!/usr/bin/env python3
"""Drops a file on the X window at a point of the screen, as a file manager does (XDND).

    xdnd_drop.py X Y FILE RESULT

Offers FILE as text/uri-list to the window at the root coordinates X, Y, drops it there and
writes one word to RESULT when the drop ends: "finished" when the target took the drop and
said it was done, "refused" when it did not take it, "no-target" when no window there takes
drops, "timeout" when the target went silent. Exits 0 only for "finished".
"""
import ctypes
import ctypes.util
import select
import sys
import time
import urllib.parse

XDND_VERSION = 5
TIMEOUT_SECONDS = 20

ClientMessage = 33
SelectionRequest = 30
SelectionNotify = 31
PropModeReplace = 0
NoEventMask = 0


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class SelectionRequestEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class SelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessageEvent), ("request", SelectionRequestEvent),
                ("selection", SelectionEvent), ("pad", ctypes.c_long * 24)]


def main():
    x, y, path, result_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    payload = ("file://" + urllib.parse.quote(path) + "\r\n").encode()

    def finish(word):
        with open(result_path, "w") as result:
            result.write(word)
        sys.exit(0 if word == "finished" else 1)

    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
    xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                           ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
    xlib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                        ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                        ctypes.POINTER(ctypes.c_void_p)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(Event)]
    xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                     ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]

    display = xlib.XOpenDisplay(None)
    if not display:
        finish("no-display")
    root = xlib.XDefaultRootWindow(display)
    atom = lambda name: xlib.XInternAtom(display, name.encode(), 0)
    aware, selection = atom("XdndAware"), atom("XdndSelection")
    uri_list, copy = atom("text/uri-list"), atom("XdndActionCopy")

    def takes_drops(window):
        kind, size = ctypes.c_ulong(), ctypes.c_int()
        count, rest, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        xlib.XGetWindowProperty(display, window, aware, 0, 1, 0, 0, ctypes.byref(kind), ctypes.byref(size),
                                ctypes.byref(count), ctypes.byref(rest), ctypes.byref(data))
        if data:
            xlib.XFree(data)
        return count.value > 0

    # The outermost window under the point that takes drops, as a file manager finds it.
    target, window = 0, root
    while window and not target:
        local_x, local_y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        xlib.XTranslateCoordinates(display, root, window, x, y, ctypes.byref(local_x), ctypes.byref(local_y),
                                   ctypes.byref(child))
        window = child.value
        if window and takes_drops(window):
            target = window
    if not target:
        finish("no-target")

    source = xlib.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
    xlib.XSetSelectionOwner(display, selection, source, 0)

    def send(kind, *values):
        event = Event()
        event.client.type = ClientMessage
        event.client.window = target
        event.client.message_type = atom(kind)
        event.client.format = 32
        for i, value in enumerate(values):
            event.client.l[i] = value
        xlib.XSendEvent(display, target, 0, NoEventMask, ctypes.byref(event))
        xlib.XFlush(display)

    send("XdndEnter", source, XDND_VERSION << 24, uri_list, 0, 0)
    send("XdndPosition", source, 0, (x << 16) | y, 0, copy)
    dropped = False
    deadline = time.monotonic() + TIMEOUT_SECONDS
    connection = xlib.XConnectionNumber(display)
    event = Event()
    while time.monotonic() < deadline:
        if not xlib.XPending(display):
            select.select([connection], [], [], 0.1)
            continue
        xlib.XNextEvent(display, ctypes.byref(event))
        if event.type == SelectionRequest:
            request = event.request
            answer = Event()
            answer.selection.type = SelectionNotify
            answer.selection.requestor = request.requestor
            answer.selection.selection = request.selection
            answer.selection.target = request.target
            answer.selection.time = request.time
            answer.selection.property = 0
            if request.target == uri_list:
                xlib.XChangeProperty(display, request.requestor, request.property, uri_list, 8, PropModeReplace,
                                     payload, len(payload))
                answer.selection.property = request.property
            xlib.XSendEvent(display, request.requestor, 0, NoEventMask, ctypes.byref(answer))
            xlib.XFlush(display)
        elif event.type == ClientMessage and event.client.message_type == atom("XdndStatus"):
            if dropped:
                continue
            if not event.client.l[1] & 1:
                send("XdndLeave", source, 0, 0, 0, 0)
                finish("refused")
            send("XdndDrop", source, 0, 0, 0, 0)
            dropped = True
        elif event.type == ClientMessage and event.client.message_type == atom("XdndFinished"):
            finish("finished")
    finish("timeout")


if __name__ == "__main__":
    main()
