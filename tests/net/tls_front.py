#!/usr/bin/python3
"""The https front of the tests: TLS ports that forward to the tests' plain servers, so that
every plain server a test starts (tests/net/local_http_server.h, the hostile ones) gets an
https twin. Runs outside Wine; CTest starts and stops it as a fixture.

Usage:
  tls_front.py start STATE_DIR CERT KEY   starts the front detached unless it already answers;
                                          it writes STATE_DIR/port, its control port
  tls_front.py stop STATE_DIR             ends the front that start made
  tls_front.py serve STATE_DIR CERT KEY   the front itself, in the foreground

A test connects to the control port on 127.0.0.1 and sends "forward PORT\\n". The front answers
with a port on 127.0.0.1, followed by a line end, whose connections it takes with TLS
(CERT, KEY: the certificate chain and key of tls-server.pem) and forwards, decrypted, to
127.0.0.1:PORT. The port and its connections live as long as the control connection: when the
test closes it, or ends, they go.
"""

import asyncio
import fcntl
import os
import signal
import socket
import ssl
import subprocess
import sys
import time

READ_SIZE = 65536
# How long a connection whose server ended its answer waits for the client's close_notify after
# its own before it ends, as servers do: Wine's TLS reads a close_notify as no data and sees the
# end of a body only when the connection ends.
SHUTDOWN_SECONDS = 1.0


async def pump(reader, writer):
    """Copies until the reader ends; the writer's buffer stays small (drain), so a side that
    stops reading stops the other side's sending."""
    try:
        while True:
            data = await reader.read(READ_SIZE)
            if not data:
                return
            writer.write(data)
            await writer.drain()
    except (ConnectionError, ssl.SSLError, OSError):
        return


async def tunnel(client_reader, client_writer, target_port):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
    except OSError:
        client_writer.transport.abort()
        return
    to_server = asyncio.ensure_future(pump(client_reader, server_writer))
    to_client = asyncio.ensure_future(pump(server_reader, client_writer))
    try:
        done, _ = await asyncio.wait({to_server, to_client}, return_when=asyncio.FIRST_COMPLETED)
        if to_client in done:
            # The server ended its answer: the client gets all of it, then the end.
            client_writer.close()
    finally:
        # Otherwise the client left, or the test ended its twin: both connections end at once.
        for task in (to_server, to_client):
            task.cancel()
        server_writer.transport.abort()
        if not client_writer.transport.is_closing():
            client_writer.transport.abort()


async def control(reader, writer, context):
    """One test's twin: a TLS port forwarding to the port it names, until the test hangs up."""
    tunnels = set()
    server = None
    try:
        line = (await reader.readline()).decode("ascii", "replace").split()
        if len(line) != 2 or line[0] != "forward" or not line[1].isdigit():
            return
        target_port = int(line[1])

        def accepted(client_reader, client_writer):
            task = asyncio.ensure_future(tunnel(client_reader, client_writer, target_port))
            tunnels.add((task, client_writer))
            task.add_done_callback(lambda _: tunnels.discard((task, client_writer)))

        server = await asyncio.start_server(accepted, "127.0.0.1", 0, ssl=context, ssl_handshake_timeout=30,
                                            ssl_shutdown_timeout=SHUTDOWN_SECONDS)
        writer.write(b"%d\n" % server.sockets[0].getsockname()[1])
        await writer.drain()
        while await reader.read(4096):
            pass
    except (ConnectionError, OSError):
        pass
    finally:
        if server is not None:
            server.close()
        for task, client_writer in list(tunnels):
            client_writer.transport.abort()
            task.cancel()
        writer.transport.abort()


async def serve(state, cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = await asyncio.start_server(lambda r, w: control(r, w, context), "127.0.0.1", 0)
    port_file = os.path.join(state, "port")
    with open(port_file + ".new", "w") as f:
        f.write("%d\n" % server.sockets[0].getsockname()[1])
    os.replace(port_file + ".new", port_file)
    async with server:
        await server.serve_forever()


def answers(state):
    """Whether a front of this state folder takes connections on its control port."""
    try:
        port = int(open(os.path.join(state, "port")).read())
        with socket.create_connection(("127.0.0.1", port), timeout=2):
            return True
    except (OSError, ValueError):
        return False


def start(state, cert, key):
    os.makedirs(state, exist_ok=True)
    with open(os.path.join(state, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if answers(state):
            return 0
        for name in ("port", "pid"):
            if os.path.exists(os.path.join(state, name)):
                os.remove(os.path.join(state, name))
        log = open(os.path.join(state, "log"), "w")
        front = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", state, cert, key],
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        with open(os.path.join(state, "pid"), "w") as f:
            f.write("%d\n" % front.pid)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and front.poll() is None:
            if answers(state):
                print("The https front answers on 127.0.0.1:%s" % open(os.path.join(state, "port")).read().strip())
                return 0
            time.sleep(0.05)  # the front's own start, a few tens of milliseconds
        print("The https front did not start; see %s" % os.path.join(state, "log"), file=sys.stderr)
        return 1


def stop(state):
    pid_file = os.path.join(state, "pid")
    try:
        pid = int(open(pid_file).read())
    except (OSError, ValueError):
        return 0
    try:
        # Only the front this folder started, never a process that took its number since.
        if "tls_front.py" in open("/proc/%d/cmdline" % pid).read():
            os.kill(pid, signal.SIGTERM)
    except OSError:
        pass
    for name in ("pid", "port"):
        if os.path.exists(os.path.join(state, name)):
            os.remove(os.path.join(state, name))
    return 0


def main(argv):
    if len(argv) == 5 and argv[1] == "start":
        return start(*argv[2:])
    if len(argv) == 3 and argv[1] == "stop":
        return stop(argv[2])
    if len(argv) == 5 and argv[1] == "serve":
        asyncio.run(serve(*argv[2:]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
