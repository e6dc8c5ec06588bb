#!/usr/bin/env python3
"""Ombrel's ingest beside TinTin++'s, in the same run, on the same streams.

    bench/compare-with-tintin.py [BUILD_DIR] [--size 20M] [--cases plain,mccp2,utf8]

For each case a corpus is made on demand (tools/make-corpus.sh, the files bench_ingest uses) and sent
over loopback as fast as the client reads, through a 64 KB send buffer: plain, compressed with MCCP2
after the client agreed, and a corpus heavy in UTF-8. Ombrel is measured by build/bench/bench_ingest
(under xvfb-run when there is no display). TinTin++ (tt++ from Debian) runs in a detached tmux of
160x50, the terminal it would draw into; its time runs from the connection to the moment its CPU use
stops growing, its CPU seconds and peak RSS come from /proc. Needs: tintin++ tmux (Debian packages;
tools/install-deps.sh --compare installs them).
"""

import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import threading
import time
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TINTIN = shutil.which("tt++") or "/usr/games/tt++"
IAC_WILL_MCCP2, IAC_DO_MCCP2, MCCP2_START = b"\xff\xfb\x56", b"\xff\xfd\x56", b"\xff\xfa\x56\xff\xf0"


def corpus_file(size, variant):
    folder = os.path.join(os.environ.get("TMPDIR") or "/tmp", "ombrel-corpus")
    path = os.path.join(folder, "mud-%s%s.bin" % (size, "-" + variant if variant else ""))
    subprocess.run([os.path.join(TOP, "tools", "make-corpus.sh"), size, path] + (["--" + variant] if variant else []),
                   check=True)
    return path


def run_ombrel(build, size, case):
    command = [os.path.join(build, "bench", "bench_ingest"), size]
    command += {"plain": [], "mccp2": ["--mccp2"], "utf8": ["--utf8"]}[case]
    if not os.environ.get("DISPLAY"):
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp"] + command
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    m = re.search(r"^ingest.*?: ([\d.]+) MB in ([\d.]+) s = [\d.]+ MB/s, client CPU ([\d.]+) s[^,]*, "
                  r"RSS at the start \d+ MB, peak (\d+) MB", out, re.M)
    if not m:
        sys.exit("bench_ingest said:\n" + out)
    mb, seconds, cpu, peak = float(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4))
    return mb / seconds, mb / cpu, peak


class Server(threading.Thread):
    """Sends the corpus (compressed after the client's DO MCCP2 when asked) to the first client."""

    def __init__(self, data, mccp2):
        super().__init__(daemon=True)
        self.data = data
        self.mccp2 = mccp2
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.connected = None
        self.done = None
        self.error = None

    def run(self):
        try:
            client, _ = self.listener.accept()
            client.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 65536)
            self.connected = time.monotonic()
            if self.mccp2:
                client.sendall(IAC_WILL_MCCP2)
                got = b""
                while IAC_DO_MCCP2 not in got:
                    chunk = client.recv(512)
                    if not chunk:
                        raise RuntimeError("the client closed before agreeing to MCCP2")
                    got += chunk
                client.sendall(MCCP2_START + self.data)
            else:
                client.sendall(self.data)
            self.done = time.monotonic()
            client.shutdown(socket.SHUT_WR)
            while client.recv(4096):
                pass
            client.close()
        except Exception as e:  # reported by the caller
            self.error = str(e)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def run_tintin(path, case):
    with open(path, "rb") as f:
        text = f.read()
    data = zlib.compress(text, 6) if case == "mccp2" else text
    server = Server(data, case == "mccp2")
    server.start()
    name = "ombrel-bench-%d" % os.getpid()
    command = "%s -G -e '#session bench 127.0.0.1 %d'" % (TINTIN, server.port)
    subprocess.run(["tmux", "-L", name, "new-session", "-d", "-x", "160", "-y", "50", "exec " + command], check=True)
    try:
        pane = subprocess.run(["tmux", "-L", name, "list-panes", "-F", "#{pane_pid}"], capture_output=True,
                              text=True, check=True).stdout.split()[0]
        pid = int(pane)
        start_cpu = cpu_seconds(pid)
        last_cpu, last_change = start_cpu, time.monotonic()
        deadline = time.monotonic() + 600
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now_cpu = cpu_seconds(pid)
            if now_cpu != last_cpu:
                last_cpu, last_change = now_cpu, time.monotonic()
            elif server.done and time.monotonic() - last_change > 1.0:
                break
            if server.error:
                break
        if server.error or not server.connected:
            sys.exit("TinTin++ run failed: %s" % (server.error or "no connection"))
        mb = len(text) / 1e6
        seconds = max(last_change, server.done) - server.connected
        return mb / seconds, mb / max(last_cpu - start_cpu, 1e-9), peak_rss_mb(pid)
    finally:
        subprocess.run(["tmux", "-L", name, "kill-server"], capture_output=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=os.path.join(TOP, "build"))
    parser.add_argument("--size", default="20M")
    parser.add_argument("--cases", default="plain,mccp2,utf8")
    args = parser.parse_args()
    if not os.access(TINTIN, os.X_OK) or not shutil.which("tmux"):
        sys.exit("needs tt++ and tmux: tools/install-deps.sh --compare")
    print("%-6s  %-9s %8s %10s %9s" % ("case", "client", "MB/s", "MB/CPU-s", "peak RSS"))
    for case in args.cases.split(","):
        path = corpus_file(args.size, "utf8" if case == "utf8" else "")
        ours = run_ombrel(args.build, args.size, case)
        theirs = run_tintin(path, case)
        for client, (rate, per_cpu, peak) in (("Ombrel", ours), ("TinTin++", theirs)):
            print("%-6s  %-9s %8.1f %10.1f %7.0f MB" % (case, client, rate, per_cpu, peak))
        print("%-6s  %-9s %7.1fx %9.1fx" % (case, "ratio", ours[0] / theirs[0], ours[1] / theirs[1]))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
