#!/usr/bin/env python3
"""Runs qaxdbg on bad input and on failing output (standard library only).

    qaxdbg_hardening.py --qaxdbg PATH --examples DIR GROUP...

Groups:
    write_error  standard output on /dev/full, or a pipe whose reader has
                 gone (SIGPIPE ignored): every command says
                 "qaxdbg: write error: ..." with the reason and exits 1
    bad_input    empty files, skips and lengths past the end, files that
                 cannot be read, directories, missing files, truncated
                 records, bad hex text
    bad_reg      .reg files with invalid UTF-16, keys nested 100,000 deep,
                 a value line of 50 MB, a bad line after good ones, a 1 GiB
                 file

Whatever the input, the tool ends on its own (no signal, no sanitizer
report) within the time limit. Bad input gets exit code 1, nothing on
standard output but what came before the fault, and one line
"qaxdbg: NAME...: what" on standard error. Input that holds nothing to show
(no records, nothing left after a skip) or less than a --length asks for is
shown as far as it goes, with exit 0, as xxd -l and od -N do.
The big inputs are made in a temporary directory at run time.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile

ARGS = None
FAILURES = []
TIME_LIMIT = 240  # seconds per run, sanitizer builds included


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL: " + what, file=sys.stderr)
    return ok


def sample(name):
    return os.path.join(ARGS.examples, name)


def run(argv, stdin=None, stdout=subprocess.PIPE, ignore_sigpipe=False):
    """Runs qaxdbg; returns (exit code, standard output, standard error)."""
    done = subprocess.run(
        [ARGS.qaxdbg] + argv, stdin=stdin or subprocess.DEVNULL, stdout=stdout,
        stderr=subprocess.PIPE, timeout=TIME_LIMIT,
        # Python ignores SIGPIPE itself; the child gets it back unless asked.
        restore_signals=not ignore_sigpipe)
    return done.returncode, done.stdout or b"", done.stderr.decode("utf-8", "replace")


def ended_cleanly(what, code, err):
    """No signal, no sanitizer or runtime report, a known exit code."""
    ok = check(code >= 0, "%s: killed by signal %d" % (what, -code))
    ok = check("Sanitizer" not in err and "terminate called" not in err,
               "%s: runtime report:\n%s" % (what, err[:2000])) and ok
    return check(code in (0, 1, 2), "%s: exit code %d" % (what, code)) and ok


def one_message(what, err, names):
    """Exactly one line "qaxdbg: ..." that names one of names."""
    lines = err.splitlines()
    ok = check(len(lines) == 1 and lines[0].startswith("qaxdbg: "),
               "%s: expected one message line, got %r" % (what, err))
    return check(any(name in err for name in names),
                 "%s: the message does not name %s: %r" % (what, " or ".join(names), err)) and ok


def expect_refused(what, argv, names, stdin=None, out=b"", want=1):
    """Refused with exit status want: 1 for bad data, 2 for an input that
    cannot be read."""
    code, stdout, err = run(argv, stdin=stdin)
    if ended_cleanly(what, code, err):
        check(code == want, "%s: exit code %d, expected %d" % (what, code, want))
        check(stdout == out, "%s: standard output %r" % (what, stdout[:200]))
        one_message(what, err, names)
    return err


# ---- write_error ----

def write_error_commands(big):
    return [
        ["print", "V_FRAME", sample("V_FRAME.bin")],
        ["print", "V_SINF", "--format", "json", sample("V_SINF.bin")],
        ["print", "V_FRAME", "--hex", sample("frames.hex")],
        ["print", "V_LOG", "--count", "0xFFFFFFFF", big],
        ["dump", sample("V_READ.bin")],
        ["dump", big],
        ["time", "2024-03-15T09:07:05"],
        ["time", "--date"],
        ["types"],
        ["reg", sample("sample.reg"), "HKCU\\Software\\QaxDbg\\Sample"],
        ["--help"],
        ["dump", "--help"],
    ]


def run_write_error(work):
    big = os.path.join(work, "big.bin")
    with open(big, "wb") as f:
        f.write(os.urandom(2 * 1024 * 1024))
    with open("/dev/full", "wb") as full:
        for argv in write_error_commands(big):
            what = "qaxdbg %s > /dev/full" % " ".join(argv)
            code, _, err = run(argv, stdout=full)
            if ended_cleanly(what, code, err):
                check(code == 2 and err == "qaxdbg: write error: No space left on device\n",
                      "%s: exit code %d, standard error %r" % (what, code, err))
    # A reader that goes away: with SIGPIPE ignored the write fails with EPIPE.
    for argv in (["dump", big], ["print", "V_FRAME", big]):
        what = "qaxdbg %s | (reads 100 bytes, then closes)" % " ".join(argv)
        child = subprocess.Popen([ARGS.qaxdbg] + argv, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 restore_signals=False)
        child.stdout.read(100)
        child.stdout.close()
        err = child.stderr.read().decode("utf-8", "replace")
        code = child.wait(timeout=TIME_LIMIT)
        if ended_cleanly(what, code, err):
            check(code == 2 and err == "qaxdbg: write error: Broken pipe\n",
                  "%s: exit code %d, standard error %r" % (what, code, err))


# ---- bad_input ----

def run_bad_input(work):
    empty = os.path.join(work, "empty.bin")
    open(empty, "wb").close()
    frames = sample("V_FRAME.bin")
    frames_size = os.path.getsize(frames)
    huge = "0xFFFFFFFFFFFFFFFF"

    # Nothing to show: nothing written, exit 0.
    for argv in (["print", "V_FRAME", empty], ["print", "V_SINF", "--hex", empty],
                 ["print", "V_READ", "--format", "json", empty], ["dump", empty],
                 ["print", "V_FRAME", "--skip", huge, frames],
                 ["print", "V_FRAME", "--skip", str(frames_size), frames],
                 ["dump", "--skip", huge, frames], ["dump", "--skip", huge, "--length", huge, frames],
                 ["print", "V_FRAME", "--hex", "--skip", huge, sample("frames.hex")]):
        what = "qaxdbg " + " ".join(argv)
        code, stdout, err = run(argv)
        if ended_cleanly(what, code, err):
            check(code == 0 and stdout == b"" and err == "",
                  "%s: exit %d, %r, %r" % (what, code, stdout[:100], err))
    with open(empty, "rb") as feed:
        code, stdout, err = run(["dump", "-"], stdin=feed)
    if ended_cleanly("qaxdbg dump - < empty", code, err):
        check(code == 0 and stdout == b"" and err == "",
              "qaxdbg dump - < empty: exit %d, %r" % (code, err))

    # Lengths past the end dump what is there, and no byte more.
    with open(sample("V_VTC.bin"), "rb") as f:
        vtc = f.read()
    for skip, length in ((0, 1000), (20, huge), (len(vtc) - 1, huge), (3, "0x7FFFFFFFFFFFFFFF")):
        argv = ["dump", "--skip", str(skip), "--length", str(length), sample("V_VTC.bin")]
        code, stdout, err = run(argv)
        what = "qaxdbg " + " ".join(argv)
        if ended_cleanly(what, code, err):
            check(code == 0 and err == "",
                  "%s: exit %d, %r" % (what, code, err))
            lines = stdout.decode("ascii", "replace").splitlines()
            shown = bytes.fromhex("".join(line[18:58] for line in lines))
            check(shown == vtc[skip:], "%s: dumped %r" % (what, shown))

    # Files that cannot be read, or are not files.
    missing = os.path.join(work, "missing.bin")
    for argv in (["print", "V_FRAME", work], ["dump", work], ["print", "V_FRAME", "--hex", work],
                 ["print", "V_FRAME", missing], ["dump", missing], ["reg", work, "HKCU"], ["reg", "/dev/zero", "HKCU"],
                 ["reg", missing, "HKCU"],
                 # Opens, then fails on the first read (even for root).
                 ["print", "V_FRAME", "/proc/self/mem"], ["dump", "/proc/self/mem"],
                 ["reg", "/proc/self/mem", "HKCU"], ["scan", "/proc/self/mem"], ["scan", work],
                 ["scan", missing]):
        expect_refused("qaxdbg " + " ".join(argv), argv, [argv[-1] if argv[0] != "reg" else argv[1]],
                       want=2)
    if os.geteuid() != 0:
        locked = os.path.join(work, "locked.bin")
        with open(locked, "wb") as f:
            f.write(b"\0" * 64)
        os.chmod(locked, 0)
        for argv in (["print", "V_FRAME", locked], ["dump", locked], ["reg", locked, "HKCU"]):
            expect_refused("qaxdbg " + " ".join(argv), argv, [locked], want=2)

    # A record cut short: the whole ones, then the message.
    with open(frames, "rb") as f:
        frame_bytes = f.read()
    cut = os.path.join(work, "cut.bin")
    with open(cut, "wb") as f:
        f.write(frame_bytes[:32 + 7])
    code, stdout, err = run(["print", "V_FRAME", cut])
    if ended_cleanly("qaxdbg print V_FRAME cut.bin", code, err):
        check(code == 1 and stdout.startswith(b"# V_FRAME 0 at 0x00000000\n")
              and b"# V_FRAME 1" not in stdout,
              "cut record: exit %d, output %r" % (code, stdout[:100]))
        one_message("cut record", err, [cut])
        check("offset 32" in err and "found 7" in err, "cut record: message %r" % err)

    # Bad hex text: the line and column of the first bad character.
    bad_hex = os.path.join(work, "bad.hex")
    with open(bad_hex, "wb") as f:
        f.write(b"0x2A 00 00 00\n\n12 3g\n" + b"00 " * 100)
    err = expect_refused("qaxdbg print V_FRAME --hex bad.hex", ["print", "V_FRAME", "--hex", bad_hex],
                         [bad_hex])
    check(":3:5:" in err, "bad hex: message %r" % err)
    with open(bad_hex, "wb") as f:
        f.write(b"\xff\xfe\x00\x00" + os.urandom(4096))
    expect_refused("qaxdbg print V_SINF --hex (binary)", ["print", "V_SINF", "--hex", bad_hex],
                   [bad_hex])


# ---- bad_reg ----

V5 = "Windows Registry Editor Version 5.00\r\n\r\n"


def utf16(text):
    return text.encode("utf-16-le")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def run_bad_reg(work):
    good = "[HKEY_CURRENT_USER\\Software\\Good]\r\n\"v\"=\"x\"\r\n\r\n"
    bom = b"\xff\xfe"
    invalid = {
        "lone high surrogate in a key name":
            bom + utf16(V5 + good + "[HKEY_CURRENT_USER\\Software\\A") + b"\x00\xd8" + utf16("]\r\n"),
        "lone low surrogate in a value":
            bom + utf16(V5 + good + "[HKEY_CURRENT_USER\\Software\\A]\r\n\"v\"=\"x") + b"\x00\xdc"
            + utf16("\"\r\n"),
        "high surrogate at the end of the file":
            bom + utf16(V5 + good + "\"w\"=\"x") + b"\x3d\xd8",
        "odd number of bytes": bom + utf16(V5 + good) + b"x",
        "big-endian text": b"\xfe\xff" + (V5 + good).encode("utf-16-be"),
        "bad line after good ones": bom + utf16(V5 + good + "\"w\"=dword:12345678x\r\n"),
        "no header": utf16(good),
    }
    for name, data in invalid.items():
        path = write(os.path.join(work, name.replace(" ", "_") + ".reg"), data)
        what = "reg: " + name
        # Listing the key shows whether any of the good lines were applied.
        err = expect_refused(what, ["reg", path, "HKCU\\Software\\Good"], [path])
        check(re.match(re.escape("qaxdbg: " + path) + r":\d+:\d+: \S", err) is not None,
              "%s: the message does not say where: %r" % (what, err))

    # Keys nested 100,000 deep: taken, or refused with a message; either way
    # the tool lists the top key and ends.
    deep = write(os.path.join(work, "deep.reg"),
                 b"REGEDIT4\n\n[HKEY_CURRENT_USER" + b"\\a" * 100000 + b"]\n\"v\"=\"x\"\n")
    code, stdout, err = run(["reg", deep, "HKCU"])
    if ended_cleanly("reg: keys nested 100,000 deep", code, err):
        if code == 0:
            check(stdout == b"[a]\n", "reg: nested keys: listed %r" % stdout[:200])
        else:
            check(stdout == b"", "reg: nested keys refused, but listed %r" % stdout[:200])
            one_message("reg: nested keys", err, [deep])

    # One value line of 50 MB, as a string and as hex bytes: the value is
    # too long for the library's 4096-byte buffer, so it is named in a
    # message and the values on both sides of it print.
    head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Big]\n\"small\"=\"ok\"\n"
    size = 50 * 1024 * 1024
    for kind, line in (("string", b"\"big\"=\"" + b"x" * size + b"\"\n"),
                       ("hex", b"\"big\"=hex:" + b"00," * (size // 3) + b"00\n")):
        path = write(os.path.join(work, "big-%s.reg" % kind),
                     head.encode() + line + b"\"after\"=\"ok\"\n")
        what = "reg: a %s value line of 50 MB" % kind
        err = expect_refused(what, ["reg", path, "HKCU\\Software\\Big"], ["'big'"],
                             out=b"\tsmall = \"ok\"\n\tafter = \"ok\"\n")
        check("more than the 4096" in err, "%s: message %r" % (what, err))
        os.remove(path)

    # A regular file over the import limit is refused by its size, before
    # a byte of it is read: under an address-space limit far below the
    # limit's 256 MiB, reading it would run out of memory first.
    huge = os.path.join(work, "huge.reg")
    with open(huge, "wb") as f:
        f.truncate(1 << 30)

    def small_address_space():
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (128 << 20, 128 << 20))

    probe = subprocess.run([ARGS.qaxdbg, "--version"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, preexec_fn=small_address_space)
    if probe.returncode == 0:  # a sanitizer build cannot start under the limit
        done = subprocess.run([ARGS.qaxdbg, "reg", huge, "HKCU"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIME_LIMIT,
                              preexec_fn=small_address_space)
        err = done.stderr.decode("utf-8", "replace")
        check(done.returncode == 2 and done.stdout == b""
              and err == "qaxdbg: %s: the file is larger than 256 MiB\n" % huge,
              "reg: a 1 GiB file: exit %d, %r" % (done.returncode, err))
    os.remove(huge)


GROUPS = {"write_error": run_write_error, "bad_input": run_bad_input, "bad_reg": run_bad_reg}


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qaxdbg", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("groups", nargs="+", choices=sorted(GROUPS))
    ARGS = parser.parse_args()
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
    with tempfile.TemporaryDirectory(prefix="qaxdbg-hardening-") as work:
        for group in ARGS.groups:
            GROUPS[group](work)
    if FAILURES:
        print("%d failure(s)" % len(FAILURES), file=sys.stderr)
        return 1
    print("hardening: %s passed" % ", ".join(ARGS.groups))
    return 0


if __name__ == "__main__":
    sys.exit(main())
