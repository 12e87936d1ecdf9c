#!/usr/bin/env python3
"""A hostile peer against the camera programs of a run across two machines.

    hostile_peer.py MASTER_SIM SLAVE_SIM

Starts the slave program (under $SLAVE_EMULATOR when set) listening on the
loopback, replays each attack that was found against the link, and checks
after each that the slave program is still alive and its memory flat; at
the end a real master (MASTER_SIM) passes its scenario while idle
connections stay open, and its goodbye ends the slave cleanly. A fake slave
then feeds the master program what a hostile slave would. Every connection
goes to 127.0.0.1 only. The closing line is "N passed, N failed".
"""
import os
import platform
import re
import resource
import shlex
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

GREETING = b"camlink-sim"
# The sanitizers that reserve shadow memory: a symbol their runtime defines in
# an instrumented program, and the variable of their options.
SANITIZERS = ((b"__asan_init", "ASAN_OPTIONS"), (b"__tsan_init", "TSAN_OPTIONS"),
              (b"__msan_init", "MSAN_OPTIONS"), (b"__hwasan_init", "HWASAN_OPTIONS"))
# Bounds that only keep a broken program from hanging the suite.
WAIT = 60.0

results = []


def check(ok, what, detail=""):
    results.append(ok)
    print(("ok    " if ok else "FAIL  ") + what + ("" if ok or not detail else ": " + detail), flush=True)
    return ok


def encode(parts):
    out = struct.pack(">I", len(parts))
    for p in parts:
        p = p if isinstance(p, bytes) else p.encode()
        out += struct.pack(">I", len(p)) + p
    return out


def read_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def receive(sock, timeout=WAIT):
    """One message, or None when the stream ended or nothing came."""
    sock.settimeout(timeout)
    try:
        count = struct.unpack(">I", read_exactly(sock, 4))[0]
        parts = []
        for _ in range(count):
            size = struct.unpack(">I", read_exactly(sock, 4))[0]
            parts.append(read_exactly(sock, size))
        return parts
    except (EOFError, OSError):
        return None


def record(parts):
    return {parts[i].decode(errors="replace"): parts[i + 1].decode(errors="replace")
            for i in range(1, len(parts) - 1, 2)} | {"kind": parts[0].decode(errors="replace")}


def connect(port):
    return socket.create_connection(("127.0.0.1", port), timeout=WAIT)


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


# Under AddressSanitizer and ThreadSanitizer on x86_64 the program, its heap,
# its libraries and its stacks lie from here up; the sanitizers' shadow lies
# below, and the shadow of memory the program has freed can stay resident.
OWN_MEMORY_FROM = 0x500000000000


def rss_without_shadow_kib(pid):
    """The resident memory of a sanitized program's own mappings."""
    if platform.machine() != "x86_64":
        return rss_kib(pid)
    total = 0
    own = False
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            head = line.split(None, 1)[0]
            if "-" in head and not head.endswith(":"):
                own = int(head.split("-")[0], 16) >= OWN_MEMORY_FROM
            elif head == "Rss:" and own:
                total += int(line.split()[1])
    return total


class Slave:
    def __init__(self, sim, emulator):
        self.log = tempfile.NamedTemporaryFile(prefix="hostile-slave-", suffix=".log", delete=False)
        # A camera has little memory: natively the slave runs within 1 GiB of
        # address space. A sanitizer reserves terabytes of it for its shadow,
        # so there its allocator bounds each allocation at 1 GiB instead (one
        # beyond it ends the program with the sanitizer's report), and the
        # growth of its resident memory, measured after the attacks without
        # the sanitizer's shadow, bounds the rest.
        with open(sim, "rb") as f:
            image = f.read()
        options = next((variable for marker, variable in SANITIZERS if marker in image), None)
        limit = None if emulator or options else (
            lambda: resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30)))
        env = dict(os.environ)
        if options:
            extra = ["max_allocation_size_mb=1024"]
            # ASan's quarantine of freed memory would read as growth.
            if options == "ASAN_OPTIONS":
                extra.append("quarantine_size_mb=4")
            env[options] = ":".join(filter(None, [env.get(options)] + extra))
        self.sanitized = options is not None
        self.proc = subprocess.Popen(emulator + [sim, "--camera", "slave", "--listen", "127.0.0.1:0"],
                                     stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=limit, env=env)
        self.port, self.secret = None, None
        deadline = time.time() + WAIT
        while time.time() < deadline and self.port is None and self.proc.poll() is None:
            text = open(self.log.name, errors="replace").read()
            m = re.search(r"^slave camera: listening on .* \(port (\d+)\)$", text, re.M)
            s = re.search(r"^slave camera: secret ([0-9a-f]+) ", text, re.M)
            if m:
                self.port, self.secret = int(m.group(1)), s.group(1) if s else ""
            time.sleep(0.1)

    def memory_kib(self):
        """Its resident memory; under a sanitizer its own, without the shadow."""
        return (rss_without_shadow_kib if self.sanitized else rss_kib)(self.proc.pid)

    def alive(self):
        return self.proc.poll() is None

    def text(self):
        return open(self.log.name, errors="replace").read()


def open_master(slave, mode="3d"):
    """A master's handshake; the control and link streams, or None."""
    control = connect(slave.port)
    control.sendall(encode([GREETING, b"hello", mode, str(time.monotonic_ns()), slave.secret]))
    ready = receive(control, 10)
    if not ready or ready[0] != b"ready" or len(ready) != 3:
        control.close()
        return None, None, ready
    control.sendall(encode([b"clock", b"0"]))
    link = connect(slave.port)
    link.sendall(encode([GREETING, b"link", ready[2]]))
    return control, link, ready


def call(control, ident, *args, timeout=WAIT):
    """A host action and the camera's reply to it (reports before it skipped)."""
    control.sendall(encode([b"call", str(ident)] + list(args)))
    return wait_for(control, lambda r: r["kind"] == "reply" and r.get("id") == str(ident), timeout)


def wait_for(control, want, timeout=WAIT):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = receive(control, max(0.1, deadline - time.time()))
        if got is None:
            return None
        r = record(got)
        if want(r):
            return r
    return None


def end_scenario(control, link):
    control.sendall(encode([b"quit"]))
    ended = wait_for(control, lambda r: r["kind"] == "ended", 30)
    link.close()
    control.close()
    return ended


def attacks(slave, master_sim):
    base = slave.memory_kib()

    # 1. Twelve bytes: a part length that wraps the 32-bit sum.
    s = connect(slave.port)
    s.sendall(struct.pack(">II", 1, 0xFFFFFFFF) + b"abcd")
    answer = receive(s, 30)
    s.close()
    check(slave.alive() and (answer is None or answer[0] == b"refused"),
          "a part length of 0xFFFFFFFF is refused, nothing allocated", repr(answer))

    # 5. A goodbye without the secret does not stop the slave.
    for bye in ([GREETING, b"bye"], [GREETING, b"bye", b"guess-guess-guess-guess"]):
        s = connect(slave.port)
        s.sendall(encode(bye))
        receive(s, 10)
        s.close()
    time.sleep(0.5)
    check(slave.alive(), "a goodbye without the secret leaves the slave running")

    # 4. A third party between the master's two streams takes no link.
    control = connect(slave.port)
    control.sendall(encode([GREETING, b"hello", b"3d", b"0", slave.secret]))
    ready = receive(control, 10)
    if check(ready is not None and ready[0] == b"ready", "an authenticated hello is answered", repr(ready)):
        control.sendall(encode([b"clock", b"0"]))
        thief = connect(slave.port)
        thief.sendall(encode([GREETING, b"link"]))
        first = receive(thief, 10)
        thief.close()
        check(first is None or first[0] == b"refused",
              "a link stream without the run's token is refused", repr(first and first[:2]))
        link = connect(slave.port)
        link.sendall(encode([GREETING, b"link", ready[2]]))
        reply = call(control, 1, b"Role")
        check(reply is not None and reply.get("code") == "0", "the master's own link joins the run", repr(reply))
        end_scenario(control, link)
    control.close()

    control, link, ready = open_master(slave)
    if check(control is not None, "a master's scenario opens", repr(ready)):
        # 3. One control message that crashed the slave camera.
        reply = call(control, 1, b"ForgetClip", b"R001")
        check(reply is not None and reply.get("code") == "-999", "ForgetClip on a slave camera is refused",
              repr(reply))
        # 6. Numbers beyond their range.
        reply = call(control, 2, b"WaitWithin", b"Cmd_Fmt", b"9223372036854775807")
        check(reply is not None and reply.get("code") == "-999", "a wait of 2^63 ms is refused", repr(reply))
        link.sendall(encode([b"file", b"N_PBStat", b"[CMD] N_PBStat\n[PARAM] 3\n", b"-9223372036854775808"]))
        refused = wait_for(control, lambda r: r["kind"] == "link-error", 30)
        check(refused is not None and "sent at" in refused.get("text", ""),
              "a frame's send time beyond the bound is refused and told", repr(refused))
        # 7. A file above the link's size limit is refused and told.
        link.sendall(encode([b"file", b"N_PBStat", b"x" * (3 << 20), b"0"]))
        refused = wait_for(control, lambda r: r["kind"] == "link-error", 60)
        check(refused is not None and "at most" in refused.get("text", ""),
              "a file near the message limit is refused and told", repr(refused and refused.get("text")))
        # 7. Large calls back to back, with large replies: no deadlock.
        pad = b"p" * 65536
        for i in range(16):
            control.sendall(encode([b"call", str(100 + i), b"LogCount", pad] + [pad] * 7))
        replies = 0
        for _ in range(16):
            r = wait_for(control, lambda r: r["kind"] == "reply", 60)
            replies += r is not None
        check(replies == 16, "16 large calls back to back all answered", "%d answered" % replies)
        # 2. Files within the limits, many of them: the slave keeps none.
        before = slave.memory_kib()
        content = b"[CMD] N_PBStat\n" + b"x" * 1000000
        # The reports of the files are taken as a master does, meanwhile.
        arrived = []
        reader = threading.Thread(target=lambda: arrived.append(
            wait_for(control, lambda r: r["kind"] == "reply" and r.get("id") == "3", 300)))
        reader.start()
        for _ in range(40):
            link.sendall(encode([b"file", b"N_PBStat", content, str(time.monotonic_ns())]))
        control.sendall(encode([b"call", b"3", b"Role"]))
        reader.join()
        check(arrived[0] is not None, "the camera answers after 40 files of 1 MB")
        time.sleep(1)
        grown = slave.memory_kib() - before
        check(grown < 24 * 1024, "the slave program's memory stays flat over 40 MB of files",
              "grew by %d KiB" % grown)
        ended = end_scenario(control, link)
        check(ended is not None and ended.get("kind") == "ended", "the scenario ends as the master asked")

    # 6. A clock beyond any bound is refused.
    control = connect(slave.port)
    control.sendall(encode([GREETING, b"hello", b"3d", b"0", slave.secret]))
    ready = receive(control, 10)
    if ready and ready[0] == b"ready":
        control.sendall(encode([b"clock", b"9223372036854775807"]))
        answer = receive(control, 10)
        check(answer is not None and answer[0] == b"refused", "a clock of 2^63 - 1 ns is refused", repr(answer))
    else:
        check(False, "a clock of 2^63 - 1 ns is refused", "no handshake: %r" % (ready,))
    control.close()
    check(slave.alive(), "the slave program is alive after every attack")
    grown = slave.memory_kib() - base
    check(grown < 64 * 1024, "the slave program's memory stays flat over the whole suite",
          "grew by %d KiB" % grown)

    # 5. Idle connections, more than the gate holds, while a real master runs.
    idle = [connect(slave.port) for _ in range(20)]
    env = dict(os.environ, CAMLINK_SIM_SECRET=slave.secret)
    master = subprocess.run([master_sim, "--camera", "master", "--connect", "127.0.0.1:%d" % slave.port, "3d"],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    out = master.stdout.decode(errors="replace")
    check(master.returncode == 0, "a real master passes right after, idle connections open",
          out[-2000:])
    for s in idle:
        s.close()
    try:
        status = slave.proc.wait(WAIT)
    except subprocess.TimeoutExpired:
        slave.proc.kill()
        status = None
    check(status == 0, "the master's goodbye ends the slave program cleanly", "exit status %r" % (status,))


def fake_slave(master_sim):
    """The master program against a slave that answers with hostile bytes."""
    for what, answer_hello, expect in (
            ("a part length of 0xFFFFFFFF", lambda c, token: c.sendall(struct.pack(">II", 1, 0xFFFFFFFF)), ""),
            ("a reply whose duration is no number", None, ""),
            ("a flood of reports nobody asked for", None, "reported more than the scenario takes")):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        port = listener.getsockname()[1]
        env = dict(os.environ, CAMLINK_SIM_SECRET="0123456789abcdef0123456789abcdef")
        master = subprocess.Popen([master_sim, "--camera", "master", "--connect", "127.0.0.1:%d" % port, "3d"],
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        listener.settimeout(WAIT)
        try:
            control, _ = listener.accept()
            receive(control, 10)
            if answer_hello:
                answer_hello(control, b"t")
            else:
                control.sendall(encode([b"ready", str(time.monotonic_ns()), b"t" * 32]))
                receive(control, 10)
                link, _ = listener.accept()
                receive(link, 10)
                # Every call is answered with a duration that is no number,
                # or with a flood of reports and no answer.
                for _ in range(40):
                    got = receive(control, 5)
                    if not got or got[0] != b"call":
                        break
                    if expect:
                        flood = encode([b"reaction", b"at", b"1", b"fn", b"x", b"file", b"N_PBStat"])
                        control.sendall(flood * 30000)
                        continue
                    control.sendall(encode([b"reply", b"id", got[1], b"call", b"x", b"code", b"0",
                                            b"waited", b"soon"]))
        except OSError:
            pass
        out = master.communicate(timeout=600)[0].decode(errors="replace")
        listener.close()
        check(master.returncode == 1 and "passed," in out and "stoll" not in out and expect in out,
              "the master meets %s with a failed step, not a crash" % what,
              "exit %r: %s" % (master.returncode, out[-600:]))


def main():
    master_sim, slave_sim = sys.argv[1], sys.argv[2]
    emulator = shlex.split(os.environ.get("SLAVE_EMULATOR", ""))
    slave = Slave(slave_sim, emulator)
    if check(slave.port is not None, "the slave program starts and tells its port", slave.text()[-500:]):
        try:
            attacks(slave, master_sim)
        except (OSError, subprocess.SubprocessError) as e:
            check(False, "the attacks ran to their end", repr(e))
        finally:
            if slave.alive():
                slave.proc.kill()
    fake_slave(master_sim)
    if not all(results):
        print("--- the slave program's output (last lines)")
        print(slave.text()[-3000:])
    print("%d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
