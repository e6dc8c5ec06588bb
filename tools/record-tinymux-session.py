#!/usr/bin/env python3
"""Records what a fresh private TinyMUX game sends in one short session, as the client's tests replay it.

    tools/record-tinymux-session.py OUT.bin

Starts a game on a free port of 127.0.0.1 (tools/start-test-mux.sh), logs in as Wizard, turns colour on,
asks for red, green and blue text and for the characters 255 and 233, looks, and quits. The client side
answers no telnet request and ends each command with a bare LF, as a plain client does, so the capture
holds the server's requests and its Latin-1 text untouched. Only the server's bytes are written, in order.
Two recordings from scratch give the same bytes.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

TOOLS = os.path.dirname(os.path.abspath(__file__))
COMMANDS = [
    b"connect wizard potrzebie",
    b"@set me=ANSI",
    b"think [ansi(hr,Red)] [ansi(hg,Green)] [ansi(hb,Blue)] plain",
    b"think 255:[chr(255)] 233:[chr(233)]",
    b"look",
    b"QUIT",
]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def read_until_quiet(conn, quiet=0.7, limit=15.0):
    """Everything the server sends until it has been silent for `quiet` seconds or has closed."""
    data = bytearray()
    conn.settimeout(quiet)
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            chunk = conn.recv(65536)
        except socket.timeout:
            if data:
                break
            continue
        if not chunk:
            break
        data += chunk
    return bytes(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: record-tinymux-session.py OUT.bin")
    scratch = tempfile.mkdtemp(prefix="ombrel-record-")
    port = free_port()
    try:
        env = dict(os.environ, MUX_EXTRA_CONF="conn_timeout 0")
        pid = subprocess.run([os.path.join(TOOLS, "start-test-mux.sh"), str(port), scratch], env=env,
                             check=True, capture_output=True, text=True).stdout.strip()
        try:
            capture = bytearray()
            with socket.create_connection(("127.0.0.1", port), timeout=10) as conn:
                capture += read_until_quiet(conn)
                for command in COMMANDS:
                    conn.sendall(command + b"\n")
                    capture += read_until_quiet(conn)
        finally:
            subprocess.run([os.path.join(TOOLS, "stop-test-mux.sh"), pid], check=False)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    with open(sys.argv[1], "wb") as out:
        out.write(capture)
    print("%d bytes written to %s" % (len(capture), sys.argv[1]))


if __name__ == "__main__":
    main()
