#!/usr/bin/env python3
"""A hostile peer against the camera programs of a run across two machines.

    hostile_peer.py MASTER_SIM SLAVE_SIM

Starts the slave program (under $SLAVE_EMULATOR when set) with a secret file,
replays each attack that was found against the link, and checks after each
that the slave program is still alive and its memory flat: a replayed hello,
a first message that comes late while another address floods the port, a
flood of refused connections (whose log stays bounded). At the end a real
master (MASTER_SIM) passes its scenario while one address floods the port and
idle connections stay open, and its goodbye ends the slave cleanly. The
secret file's refusals are tried on both programs, and a fake slave feeds the
master program what a hostile slave or an impostor on the slave's port would.

As root, the slave runs in a network namespace of its own, the suite and the
real master in a second, the flooding address in a third (made here, joined by
veth pairs, removed at the end). Elsewhere every connection goes to the
loopback, the flood from 127.0.0.2. Nothing else is reached. Every file (the
secret, the slave's log) is in a private temporary directory that is removed
at the end. The closing line is "N passed, N failed".
"""
import collections
import os
import platform
import re
import resource
import shlex
import shutil
import signal
import socket
import stat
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
# The context of the key both programs derive from the secret (BLAKE3).
KEY_CONTEXT = "camlink-sim 2026 two-host link proof key"
# The refusal log's interval, in seconds.
REFUSAL_INTERVAL = 10

results = []
WORK = tempfile.mkdtemp(prefix="hostile-peer-")  # 0700: the secret's and the logs' place
# Where the slave listens, and from where the flood comes (see main()).
SLAVE_HOST = os.environ.get("HOSTILE_SLAVE_HOST", "127.0.0.1")
SLAVE_PREFIX = shlex.split(os.environ.get("HOSTILE_SLAVE_PREFIX", ""))
FLOOD_PREFIX = shlex.split(os.environ.get("HOSTILE_FLOOD_PREFIX", ""))
FLOOD_SOURCE = os.environ.get("HOSTILE_FLOOD_SOURCE", "127.0.0.2")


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
    return socket.create_connection((SLAVE_HOST, port), timeout=WAIT)


def derive_key(secret):
    """The proof key, made by an implementation of BLAKE3 apart from the programs'."""
    return subprocess.run(["b3sum", "--derive-key", KEY_CONTEXT, "--raw"], input=secret.encode(),
                          stdout=subprocess.PIPE, check=True).stdout


def proof(key, fields):
    path = os.path.join(WORK, "fields")
    with open(path, "wb") as f:
        f.write(encode(fields))
    out = subprocess.run(["b3sum", "--keyed", "--no-names", path], input=key, stdout=subprocess.PIPE,
                         check=True).stdout
    return out.split()[0]


def new_nonce():
    return os.urandom(16).hex().encode()


def write_secret(path, text, mode=0o600):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
    os.write(fd, text.encode())
    os.close(fd)
    os.chmod(path, mode)


class Flood:
    """This script in --flood mode, from the flooding address, until stopped."""

    def __init__(self, port, how):
        source = [] if FLOOD_PREFIX else [FLOOD_SOURCE]
        self.proc = subprocess.Popen(FLOOD_PREFIX + [sys.executable, os.path.abspath(__file__), "--flood", how,
                                     SLAVE_HOST, str(port)] + source, stdout=subprocess.PIPE)

    def stop(self):
        """How many connections it made."""
        self.proc.send_signal(signal.SIGTERM)
        out = self.proc.communicate(timeout=WAIT)[0].decode()
        return int(out.split()[-1]) if out.split() else 0


def flood(how, host, port, source=None):
    """Connections as fast as they go: "hold" keeps the last 200 open
    (without a word), "junk" sends each a line of another protocol and
    closes it. Prints the count when ended (SIGTERM)."""
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    held = collections.deque()
    made = 0
    while not stop:
        try:
            s = socket.socket()
            s.settimeout(2)
            if source:
                s.bind((source, 0))
            s.connect((host, port))
            made += 1
            if how == "junk":
                s.sendall(b"GET / HTTP/1.0\r\n\r\n")
                s.close()
            else:
                held.append(s)
                if len(held) > 200:
                    held.popleft().close()
        except OSError:
            time.sleep(0.01)
    print(made, flush=True)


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
        self.secret = os.urandom(16).hex()
        self.secret_file = os.path.join(WORK, "secret")
        write_secret(self.secret_file, self.secret + "\n")
        self.key = derive_key(self.secret)
        self.log = open(os.path.join(WORK, "slave.log"), "wb")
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
        else:
            # The C library keeps freed blocks of a busy moment for reuse,
            # more of them the more files were in flight at once on a loaded
            # machine, and that would read as growth. With a fixed threshold
            # every large block goes back to the system when it is freed, so
            # what stays resident is what the program itself holds.
            env["GLIBC_TUNABLES"] = ":".join(filter(None, [env.get("GLIBC_TUNABLES"),
                                                           "glibc.malloc.mmap_threshold=65536"]))
        self.sanitized = options is not None
        self.proc = subprocess.Popen(SLAVE_PREFIX + emulator + [sim, "--camera", "slave", "--listen",
                                     "%s:0" % SLAVE_HOST, "--secret-file", self.secret_file],
                                     stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=limit, env=env)
        self.port = None
        deadline = time.time() + WAIT
        while time.time() < deadline and self.port is None and self.proc.poll() is None:
            m = re.search(r"^slave camera: listening on .* \(port (\d+)\)$", self.text(), re.M)
            if m:
                self.port = int(m.group(1))
            time.sleep(0.1)

    def memory_kib(self):
        """Its resident memory; under a sanitizer its own, without the shadow."""
        return (rss_without_shadow_kib if self.sanitized else rss_kib)(self.proc.pid)

    def alive(self):
        return self.proc.poll() is None

    def text(self):
        with open(self.log.name, errors="replace") as f:
            return f.read()


def prove(slave, control, mode=b"3d", nonce=None):
    """A master's hello and proof on `control`: (the slave's answer to the
    proof, what the link must show, the bytes the master sent)."""
    nonce = nonce or new_nonce()
    purpose = b"hello " + mode
    hello = encode([GREETING, b"hello", mode, nonce])
    control.sendall(hello)
    challenge = receive(control, 10)
    if not challenge or challenge[0] != b"challenge" or len(challenge) != 3:
        return challenge, None, hello
    if challenge[2] != proof(slave.key, [b"slave", purpose, nonce, challenge[1]]):
        return [b"the slave's proof does not hold"], None, hello
    sent = encode([b"proof", proof(slave.key, [b"master", purpose, nonce, challenge[1]])])
    control.sendall(sent)
    return receive(control, 10), proof(slave.key, [b"link", purpose, nonce, challenge[1]]), hello + sent


def open_master(slave, mode=b"3d"):
    """A master's handshake; the control and link streams, or None."""
    control = connect(slave.port)
    ready, link_proof, _ = prove(slave, control, mode)
    if not ready or ready[0] != b"ready" or len(ready) != 2:
        control.close()
        return None, None, ready
    control.sendall(encode([b"clock", b"0"]))
    link = connect(slave.port)
    link.sendall(encode([GREETING, b"link", link_proof]))
    linked = receive(link, 10)
    if linked != [b"linked"]:
        control.close()
        link.close()
        return None, None, linked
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

    # 5. A goodbye without the proof does not stop the slave.
    for bye in ([GREETING, b"bye"], [GREETING, b"bye", new_nonce()]):
        s = connect(slave.port)
        s.sendall(encode(bye))
        if len(bye) == 3 and (receive(s, 10) or [b""])[0] == b"challenge":
            s.sendall(encode([b"proof", b"0" * 64]))
        receive(s, 10)
        s.close()
    time.sleep(0.5)
    check(slave.alive(), "a goodbye without the proof leaves the slave running")

    # 4. A third party between the master's two streams takes no link.
    control = connect(slave.port)
    ready, link_proof, _ = prove(slave, control)
    if check(ready is not None and ready[0] == b"ready", "an authenticated hello is answered", repr(ready)):
        control.sendall(encode([b"clock", b"0"]))
        for claim in ([GREETING, b"link"], [GREETING, b"link", b"0" * 64]):
            thief = connect(slave.port)
            thief.sendall(encode(claim))
            first = receive(thief, 10)
            thief.close()
            check(first is None or first[0] == b"refused",
                  "a link stream without the run's proof is refused", repr(first and first[:2]))
        link = connect(slave.port)
        link.sendall(encode([GREETING, b"link", link_proof]))
        check(receive(link, 10) == [b"linked"], "the master's own link is told it joined")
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
    ready, _, _ = prove(slave, control)
    if ready and ready[0] == b"ready":
        control.sendall(encode([b"clock", b"9223372036854775807"]))
        answer = receive(control, 10)
        check(answer is not None and answer[0] == b"refused", "a clock of 2^63 - 1 ns is refused", repr(answer))
    else:
        check(False, "a clock of 2^63 - 1 ns is refused", "no handshake: %r" % (ready,))
    control.close()
    replayed_hello(slave)
    late_first_message(slave)
    refusal_flood(slave)
    check(slave.alive(), "the slave program is alive after every attack")
    grown = slave.memory_kib() - base
    check(grown < 64 * 1024, "the slave program's memory stays flat over the whole suite",
          "grew by %d KiB" % grown)

    # 5. Idle connections, more than the gate holds, and a flood from another
    # address while a real master runs.
    flooding = Flood(slave.port, "hold")
    idle = [connect(slave.port) for _ in range(20)]
    master = subprocess.run([master_sim, "--camera", "master", "--connect", "%s:%d" % (SLAVE_HOST, slave.port),
                             "--secret-file", slave.secret_file, "3d"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    out = master.stdout.decode(errors="replace")
    check(master.returncode == 0, "a real master passes while another address floods the port, idle "
          "connections open", out[-2000:])
    for s in idle:
        s.close()
    try:
        status = slave.proc.wait(WAIT)
    except subprocess.TimeoutExpired:
        slave.proc.kill()
        status = None
    made = flooding.stop()
    check(made > 4 * 32, "the flood made more connections than the gate holds", "%d made" % made)
    check(status == 0, "the master's goodbye ends the slave program cleanly, through the flood",
          "exit status %r" % (status,))


def replayed_hello(slave):
    """A captured exchange, sent again: the slave's nonce is new, so the
    captured proof answers nothing; and the secret was never in it."""
    control = connect(slave.port)
    ready, _, sent = prove(slave, control)
    control.close()
    check(ready is not None and ready[0] == b"ready", "a master's exchange is captured", repr(ready))
    check(slave.secret.encode() not in sent, "the captured exchange does not hold the secret")
    replay = connect(slave.port)
    replay.sendall(sent)
    answers = [receive(replay, 10), receive(replay, 10)]
    replay.close()
    check(answers[0] is not None and answers[0][0] == b"challenge" and answers[1] is not None and
          answers[1][0] == b"refused" and b"does not hold" in answers[1][1],
          "a replayed hello and proof are refused", repr(answers))


def late_first_message(slave):
    """While one address floods the port, connections from another whose
    first message comes late (20 ms, 200 ms, 2 s) are still answered."""
    flooding = Flood(slave.port, "hold")
    time.sleep(1)
    for delay in (0.02, 0.2, 2.0):
        control = connect(slave.port)
        time.sleep(delay)
        ready, _, _ = prove(slave, control)
        control.close()
        check(ready is not None and ready[0] == b"ready",
              "a first message %g s late is answered during a flood from another address" % delay, repr(ready))
    made = flooding.stop()
    check(made > 4 * 32, "that flood made more connections than the gate holds", "%d made" % made)


def refusal_lines(text):
    return re.findall(r"^camlink-sim: slave camera: refused (\d+) connections?: .*$", text, re.M)


def refusal_flood(slave):
    """Connections of another protocol as fast as they come: they are
    counted, and the log gets one line per interval at most."""
    # The lines of the attacks before are told first.
    time.sleep(REFUSAL_INTERVAL + 1)
    before = slave.text()
    begun = time.time()
    flooding = Flood(slave.port, "junk")
    time.sleep(5)
    made = flooding.stop()
    # The last of them is told within the next interval.
    time.sleep(REFUSAL_INTERVAL + 2)
    took = time.time() - begun
    added = slave.text()[len(before):]
    lines = refusal_lines(added)
    counted = sum(int(n) for n in lines)
    check(made > 100, "the refusal flood made connections", "%d made" % made)
    check(0 < len(lines) <= took / REFUSAL_INTERVAL + 1 and len(added) < 2048 * (len(lines) + 1),
          "%d refused connections add %d lines (%d bytes) to the log in %.0f s" % (made, len(lines), len(added), took),
          added[-2000:])
    check(counted >= made * 0.9, "the summary lines count the refused connections",
          "%d counted of %d made" % (counted, made))


FAKE_SECRET = "0123456789abcdef0123456789abcdef"


def fake_handshake(listener, key):
    """A slave's side of the handshake, as a fake slave that knows the
    secret plays it: the control and link streams."""
    control, _ = listener.accept()
    hello = receive(control, 10)
    nonce = new_nonce()
    purpose = b"hello " + hello[2]
    control.sendall(encode([b"challenge", nonce, proof(key, [b"slave", purpose, hello[3], nonce])]))
    receive(control, 10)
    control.sendall(encode([b"ready", str(time.monotonic_ns())]))
    receive(control, 10)
    link, _ = listener.accept()
    receive(link, 10)
    link.sendall(encode([b"linked"]))
    return control, link


def fake_slave(master_sim):
    """The master program against a slave that answers with hostile bytes."""
    key = derive_key(FAKE_SECRET)
    for what, answer_hello, expect in (
            ("a part length of 0xFFFFFFFF", lambda c: c.sendall(struct.pack(">II", 1, 0xFFFFFFFF)), ""),
            ("a reply whose duration is no number", None, ""),
            ("a flood of reports nobody asked for", None, "reported more than the scenario takes")):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        port = listener.getsockname()[1]
        env = dict(os.environ, CAMLINK_SIM_SECRET=FAKE_SECRET)
        master = subprocess.Popen([master_sim, "--camera", "master", "--connect", "127.0.0.1:%d" % port, "3d"],
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        listener.settimeout(WAIT)
        try:
            if answer_hello:
                control, _ = listener.accept()
                receive(control, 10)
                answer_hello(control)
            else:
                control, link = fake_handshake(listener, key)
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
        except (OSError, TypeError, IndexError):
            pass
        out = master.communicate(timeout=600)[0].decode(errors="replace")
        listener.close()
        check(master.returncode == 1 and "passed," in out and "stoll" not in out and expect in out,
              "the master meets %s with a failed step, not a crash" % what,
              "exit %r: %s" % (master.returncode, out[-600:]))


def impostor_slave(master_sim):
    """An impostor bound to the slave's port, without the secret: the master
    finds it out by its proof, says so, and gives it nothing it can use."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    listener.settimeout(2)
    port = listener.getsockname()[1]
    secret_file = os.path.join(WORK, "master-secret")
    write_secret(secret_file, FAKE_SECRET)
    master = subprocess.Popen([master_sim, "--camera", "master", "--connect", "127.0.0.1:%d" % port,
                               "--secret-file", secret_file, "3d"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    heard = []
    while master.poll() is None:
        try:
            c, _ = listener.accept()
        except OSError:
            continue
        first = receive(c, 10)
        heard.append(encode(first) if first else b"")
        if first and len(first) >= 3:
            # A challenge whose proof it cannot make.
            c.sendall(encode([b"challenge", new_nonce(), b"0" * 64]))
            while True:
                more = receive(c, 10)
                if more is None:
                    break
                heard.append(encode(more))
        c.close()
    out = master.communicate(timeout=WAIT)[0].decode(errors="replace")
    listener.close()
    everything = b"".join(heard)
    check(master.returncode != 0 and "does not prove the secret" in out,
          "the master finds an impostor on the slave's port out and says so", out[-600:])
    check(len(heard) > 0 and FAKE_SECRET.encode() not in everything and b"proof" not in everything,
          "the impostor hears neither the secret nor a proof", repr(everything[:300]))


def secret_files(master_sim, slave_sim, emulator):
    """What the programs make of secret files they must not take, and where
    the slave tells a secret it made."""
    good = os.urandom(16).hex()
    cases = [("a symbolic link", "link", "symbolic link"),
             ("a file others may read", 0o644, "may be read or written by others"),
             ("a secret of all zeros", "0" * 64, "no strong secret"),
             ("a secret shorter than 128 bits", good[:31], "no strong secret")]
    if os.geteuid() == 0:
        cases.append(("a file of another user (planted in a shared directory)", "other", "belongs to another user"))
    for what, how, refusal in cases:
        path = os.path.join(WORK, "bad-secret")
        for leftover in (path, path + ".target"):
            if os.path.lexists(leftover):
                os.unlink(leftover)
        if how == "link":
            write_secret(path + ".target", good)
            os.symlink(path + ".target", path)
        elif how == "other":
            write_secret(path, good)
            os.chown(path, 65534, 65534)
        elif isinstance(how, int):
            write_secret(path, good, how)
        else:
            write_secret(path, how)
        for side, program in (("slave", emulator + [slave_sim, "--camera", "slave", "--listen", "127.0.0.1:0"]),
                              ("master", [master_sim, "--camera", "master", "--connect", "127.0.0.1:9", "3d"])):
            run = subprocess.run(program + ["--secret-file", path], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=WAIT)
            out = run.stdout.decode(errors="replace")
            check(run.returncode != 0 and refusal in out and "listening" not in out,
                  "the %s program refuses %s" % (side, what), "exit %r: %s" % (run.returncode, out[-400:]))
    weak = subprocess.run([master_sim, "--camera", "master", "--connect", "127.0.0.1:9", "3d"],
                          env=dict(os.environ, CAMLINK_SIM_SECRET="0" * 32), stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=WAIT)
    check(weak.returncode != 0 and "no strong secret" in weak.stdout.decode(errors="replace"),
          "the master refuses a weak secret in CAMLINK_SIM_SECRET", weak.stdout.decode(errors="replace")[-400:])
    # A secret the slave made goes to standard error only where no one else
    # may read it: not to a log file open to others.
    for mode, told in ((0o644, False), (0o600, True)):
        log = os.path.join(WORK, "stderr-%o.log" % mode)
        fd = os.open(log, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
        os.fchmod(fd, mode)
        slave = subprocess.Popen(emulator + [slave_sim, "--camera", "slave", "--listen", "127.0.0.1:0"],
                                 stdout=subprocess.DEVNULL, stderr=fd)
        os.close(fd)
        deadline = time.time() + WAIT
        text = ""
        while time.time() < deadline and slave.poll() is None:
            with open(log, errors="replace") as f:
                text = f.read()
            if "secret" in text:
                break
            time.sleep(0.1)
        if slave.poll() is None:
            slave.kill()
        slave.wait()
        with open(log, errors="replace") as f:
            text = f.read()
        printed = re.search(r"^slave camera: secret [0-9a-f]{32} ", text, re.M) is not None
        check(printed == told and (told or "not printed" in text),
              "a secret the slave made is %s on a standard error of mode %o" % ("told" if told else "not told", mode),
              text[-400:])


def suite(master_sim, slave_sim):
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
    impostor_slave(master_sim)
    secret_files(master_sim, slave_sim, emulator)
    if not all(results):
        print("--- the slave program's output (last lines)")
        print(slave.text()[-3000:])
    print("%d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if all(results) else 1


def in_namespaces(argv):
    """As root: the slave in a namespace of its own, this suite (and the
    real master) in a second, the flood in a third, each joined to the
    slave's by a veth pair; the suite runs again inside. None when the
    namespaces cannot be made."""
    tag = str(os.getpid())
    names = {"slave": "hostile-s-" + tag, "suite": "hostile-m-" + tag, "flood": "hostile-f-" + tag}
    if subprocess.run(["ip", "netns", "add", names["slave"]], stderr=subprocess.DEVNULL).returncode != 0:
        return None
    made = [names["slave"]]
    try:
        for side, net in (("suite", "10.201.0"), ("flood", "10.202.0")):
            ns = names[side]
            subprocess.run(["ip", "netns", "add", ns], check=True)
            made.append(ns)
            subprocess.run(["ip", "-n", ns, "link", "add", "veth0", "type", "veth", "peer", "name", "to-" + side,
                            "netns", names["slave"]], check=True)
            subprocess.run(["ip", "-n", ns, "addr", "add", net + ".2/30", "dev", "veth0"], check=True)
            subprocess.run(["ip", "-n", names["slave"], "addr", "add", net + ".1/30", "dev", "to-" + side],
                           check=True)
            for where, dev in ((ns, "veth0"), (names["slave"], "to-" + side)):
                subprocess.run(["ip", "-n", where, "link", "set", dev, "up"], check=True)
            subprocess.run(["ip", "-n", ns, "link", "set", "lo", "up"], check=True)
            # The slave's one address is reached from both sides.
            subprocess.run(["ip", "-n", ns, "route", "add", "default", "via", net + ".1"], check=True)
        subprocess.run(["ip", "-n", names["slave"], "link", "set", "lo", "up"], check=True)
        print("hostile peer: the slave in namespace %s (10.201.0.1), the suite and the real master in %s, "
              "the flood in %s (10.202.0.2)" % (names["slave"], names["suite"], names["flood"]), flush=True)
        env = dict(os.environ, HOSTILE_INSIDE="1", HOSTILE_SLAVE_HOST="10.201.0.1",
                   HOSTILE_SLAVE_PREFIX="ip netns exec " + names["slave"],
                   HOSTILE_FLOOD_PREFIX="ip netns exec " + names["flood"])
        return subprocess.run(["ip", "netns", "exec", names["suite"], sys.executable, os.path.abspath(__file__)] +
                              argv, env=env).returncode
    finally:
        for ns in made:
            subprocess.run(["ip", "netns", "del", ns], stderr=subprocess.DEVNULL)


def main():
    if len(sys.argv) >= 5 and sys.argv[1] == "--flood":
        flood(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5] if len(sys.argv) > 5 else None)
        return 0
    try:
        if os.geteuid() == 0 and not os.environ.get("HOSTILE_INSIDE"):
            status = in_namespaces(sys.argv[1:3])
            if status is not None:
                return status
        if not os.environ.get("HOSTILE_INSIDE"):
            print("hostile peer: over the loopback (no network namespaces: not root, or they cannot be made); "
                  "the flood from " + FLOOD_SOURCE, flush=True)
        return suite(sys.argv[1], sys.argv[2])
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
