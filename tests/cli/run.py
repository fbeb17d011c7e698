#!/usr/bin/env python3
"""Runs qaxdbg as a user does and checks what it writes and how it exits.

    run.py --qaxdbg PATH --source DIR [--reference PATH] GROUP...
    run.py ... --update commands      rewrites the expected output files
    run.py --wine tests/support/wine-run.sh --qaxdbg qaxdbg.exe ...
                                      the same for the Windows build, under Wine

Groups:
    commands  the table of commands: expected standard output (files in
              tests/golden/, which the library's tests read too), standard
              error and exit code
    json      every record type as JSON: each line parses and its values,
              packed back in their declared types, give the input bytes
    dump      qaxdbg dump equals one library dump call over the whole range
    exports   qaxdbg print writes what the library's exported printers write
    jobs      print with several threads writes what one thread writes
    scanjobs  scan with several threads writes what one thread writes, on a
              table of logs, damaged ones too, at chunk sizes from one byte up
    pager     paging on a terminal: the prompt, Enter and q (pseudo-terminal)
    progress  the progress meter on standard error (pseudo-terminal)
    follow    print --follow and scan --follow on a file that grows, is truncated
              and replaced; under Wine beside a Windows program that writes it
              and rotates it by renaming and by copy-truncate
    captions  --encoding: envelope captions in UTF-8 or code page 932, on a
              pipe and on a terminal with and without a UTF-8 locale
    scan      logs read back: print | scan --binary | print gives the same text
              for every type, scan's JSON is print's, and a mixed log gives the
              blocks, partial lines, passed-over lines and exit code it should
    samples   the committed sample files are what examples/generate.py makes
    guide     the tool's guide, docs/tool.md, shows the --help text of the tool
    windows   qaxdbg.exe on what Windows gives it: files over 2 GiB, a closed pipe,
              Unicode file names and arguments, registry text on a console
    schema    docs/schema/ is what make_schemas writes; extreme values valid,
              broken lines refused, large values through jq unchanged
    compressed  gzip, xz and zstd files read as the uncompressed ones (scan,
              print --hex; print and dump with --decompress), cut short, corrupt,
              concatenated; under Wine gzip read, xz and zstd refused
Every group's JSON lines are validated against docs/schema/ at its end.
The tool runs in the examples directory, so messages name files plainly.
"""

import argparse
import atexit
import concurrent.futures
import csv
import io
import json
import os
import random
import re
import stat
import struct
import subprocess
import sys
import tempfile
import time

ARGS = None
FAILURES = []
SKIPPED = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL: " + what, file=sys.stderr)
    return ok


def difference(got, want, got_name="got", want_name="expected"):
    """Where two outputs part: the first line that differs in each (with its
    number), and their sizes; what a failure shows so that it can be told
    from the log of a CI run alone."""
    if got == want:
        return "the same"
    a, b = got.splitlines(keepends=True), want.splitlines(keepends=True)
    n = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    return "%s %d bytes, %s %d bytes; line %d: %s %r, %s %r" % (
        got_name, len(got), want_name, len(want), n + 1, got_name,
        a[n][:300] if n < len(a) else "(none)", want_name, b[n][:300] if n < len(b) else "(none)")


def json_lines(out, what):
    """Each line of out as JSON; None, and a failure that shows the line, when
    one is not."""
    objects = []
    for number, line in enumerate(out.decode("utf-8", "replace").splitlines(), 1):
        try:
            objects.append(json.loads(line))
        except ValueError as error:
            check(False, "%s: line %d is not JSON (%s): %r" % (what, number, error, line[:500]))
            return None
    return objects


def pseudo_terminal(what):
    """Whether a pseudo-terminal can be opened; if not (a chroot without
    /dev/pts), `what` is skipped, with the reason."""
    try:
        for fd in os.openpty():
            os.close(fd)
        return True
    except OSError as error:
        SKIPPED.append(what)
        print("SKIP: %s: no pseudo-terminal can be opened here (%s)" % (what, error))
        return False


def examples():
    return os.path.join(ARGS.source, "examples")


def expected_dir():
    return os.path.join(ARGS.source, "tests", "golden")


def golden(name):
    with open(os.path.join(expected_dir(), name), "rb") as f:
        return f.read()


def program(path):
    """The command line that starts one of the programs under test."""
    return ARGS.wine + [path]


# A UTF-8 locale, in which Wine passes the tool's arguments on as Unicode.
UTF8_LOCALE = {"LC_ALL": "C.UTF-8"}


def run(argv, stdin=b"", cwd=None, stdout=subprocess.PIPE, pipe=False, registry=None, env=None):
    """Runs qaxdbg with argv; returns (exit code, stdout bytes, stderr text).
    Standard input: the bytes stdin in a file (with pipe, through a pipe), or
    when stdin is a str, that path opened for reading (a directory too), or
    when a (path, offset) pair, that file standing at offset.
    registry: under Wine, a .reg file imported into the run's prefix first.
    env: variables to set."""
    if registry or env:
        env = dict(os.environ, **(env or {}), **({"QAXDBG_WINE_IMPORT": registry}
                                                 if registry else {}))

    def go(**feed):
        return subprocess.run(program(ARGS.qaxdbg) + argv, stdout=stdout,
                              stderr=subprocess.PIPE, cwd=cwd or examples(), timeout=120,
                              env=env, **feed)

    def attempt():
        if pipe:
            return go(input=stdin)
        if isinstance(stdin, (str, tuple)):
            path, offset = (stdin, 0) if isinstance(stdin, str) else stdin
            fd = os.open(path, os.O_RDONLY)
            os.lseek(fd, offset, os.SEEK_SET)
            try:
                return go(stdin=fd)
            finally:
                os.close(fd)
        with tempfile.TemporaryFile() as feed:
            feed.write(stdin)
            feed.seek(0)
            return go(stdin=feed)
    done = attempt()
    if ARGS.wine and done.returncode != 0 and b"ShellExecuteEx failed" in (done.stdout or b""):
        # Wine did not start the program (wine-run.sh says more): once more.
        print("note: Wine did not start qaxdbg %s; starting it again" % argv, file=sys.stderr)
        done = attempt()
    err = done.stderr.decode("utf-8", "replace")
    if ARGS.wine:
        # Standard output is binary on Windows; messages go to standard error
        # in text mode, with Windows line ends.
        err = err.replace("\r\n", "\n")
    keep_json_lines(argv, done.stdout)
    return done.returncode, done.stdout or b"", err


def schema_of(argv):
    """The schema (its name in docs/schema/) of the JSON lines that argv
    writes on standard output; None if it writes none."""
    if not argv or "--help" in argv or "-h" in argv:
        return None
    formats = [argv[i + 1] for i, a in enumerate(argv[:-1]) if a == "--format"]
    formats += [a.split("=", 1)[1] for a in argv if a.startswith("--format=")]
    if argv[0] == "scan":
        return None if "--binary" in argv or "csv" in formats else "scan"
    if "json" not in formats:
        return None
    if argv[0] == "print":
        return "print-fields" if any(a == "--fields" or a.startswith("--fields=")
                                     for a in argv) else "print"
    return argv[0] if argv[0] in ("reg", "types", "diff") else None


# The JSON lines the runs wrote, by schema: each distinct line once, with
# the first command that wrote it. A run's lines beyond the first
# JSON_LINES_PER_RUN distinct ones are alike in kind and are not kept.
JSON_LINES = {}
JSON_LINES_PER_RUN = 3000


def keep_json_lines(argv, out):
    name = schema_of(argv)
    if name is None or not out:
        return
    kept = JSON_LINES.setdefault(name, {})
    what = "qaxdbg " + " ".join(argv)
    for line in out.splitlines()[:JSON_LINES_PER_RUN]:
        kept.setdefault(line, what)


def validate_json_lines():
    """Every JSON line kept, against its schema, by the validator under
    Debian's Python (python3-jsonschema)."""
    if not JSON_LINES:
        return
    if os.environ.get("QAXDBG_SCHEMA_COUNTS"):
        print({k: len(v) for k, v in JSON_LINES.items()}, file=sys.stderr)
    with tempfile.NamedTemporaryFile("w", suffix=".jsonl", encoding="utf-8", delete=False) as f:
        for name, lines in sorted(JSON_LINES.items()):
            for line, what in lines.items():
                f.write(json.dumps([name, what, line.decode("utf-8", "replace")]) + "\n")
    try:
        done = subprocess.run([ARGS.schema_python,
                               os.path.join(ARGS.source, "tests", "cli", "validate_schema.py"),
                               os.path.join(ARGS.source, "docs", "schema"), f.name],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    finally:
        os.unlink(f.name)
    sys.stderr.write(done.stderr)
    print(done.stdout.strip())
    check(done.returncode == 0, "the JSON lines of the runs against their schemas (exit %d)"
          % done.returncode)


def parallel(function, items):
    """function(item) for each item, the results in order. The runs wait on
    their programs (under Wine mostly on its start), so several go at once."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        return list(pool.map(function, items))


def sample(name):
    with open(os.path.join(examples(), name), "rb") as f:
        return f.read()


# ---------------------------------------------------------------- commands

# The library's paging prompt.
PROMPT = b"<[enter]:continue [q]:quit> : "

TYPES = ["V_FRAME", "V_ERR", "V_STATUS", "V_TIME", "V_VTIME", "V_VTC", "V_VTCREG", "V_READ",
         "V_SINF", "VTIMER", "V_LOG", "V_DEFRSC", "V_DEFSC", "V_RDRSC", "V_WRTSC", "V_IOR",
         "V_DEBUG", "QAX_V_TDR"]

USAGE_LINES = {"": "[OPTIONS] SUBCOMMAND", " print": "[OPTIONS] TYPE [FILE]",
               " dump": "[OPTIONS] [FILE]", " time": "[OPTIONS] [TIME]",
               " reg": "[OPTIONS] FILE KEY [VALUE]", " types": "[OPTIONS]",
               " scan": "[OPTIONS] [FILE...]"}


def usage(sub):
    """What follows a usage error's message: the command's usage line and a hint."""
    return "Usage: qaxdbg%s %s\nqaxdbg: run 'qaxdbg%s --help' for more\n" % (
        sub, USAGE_LINES[sub], sub)


def case(name, argv, out=None, err="", code=0, stdin=b"", pipe=False):
    """out: an expected file's name, bytes, or None for nothing; err: exact
    text, or a compiled pattern that must match all of it; stdin comes from a
    file, or with pipe through a pipe."""
    return {"name": name, "argv": argv, "out": out, "err": err, "code": code, "stdin": stdin,
            "pipe": pipe}


NUMBERS = ("decimal, 0x hexadecimal or 0 octal (+N is N); k, M, G: times 1024, 1024^2, "
           "1024^3")
VTC_TAIL = b"00000014          0000 0080" + b" " * 36 + b"....\n"  # the last 4 bytes of V_VTC.bin


# The start of what od -A x -t x1 and hexdump -C write for V_ERR.bin.
OD_TEXT = (b"000000 05 00 2a 00 4f 00 00 00 74 00 99 00 be 00 00 00\n"
           b"000010 ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff\n")
HEXDUMP_TEXT = (b"00000000  05 00 2a 00 4f 00 00 00  74 00 99 00 be 00 00 00  |..*.O...t.......|\n"
                b"00000010  ff ff ff ff ff ff ff ff  ff ff ff ff ff ff ff ff  |................|\n")


def cases():
    frames = sample("V_FRAME.bin")
    err_dump = run(["dump", "V_ERR.bin"])[1]
    err_log = run(["print", "V_ERR", "V_ERR.bin"])[1]
    table = [case("types", ["types"], "types.out")]
    for t in TYPES:
        table.append(case("print " + t, ["print", t, t + ".bin"], "print_%s.out" % t))
    # The library's golden texts of whole records (tests/records_golden_test.cpp)
    # are what the tool prints of the same bytes, under its record header.
    for t, size in (("V_SINF", 592), ("V_LOG", 188)):
        fills = (("zero", bytes(size)), ("ff", b"\xff" * size),
                 ("ramp", bytes(k % 256 for k in range(size))))
        for fill, data in fills:
            text = golden("%s_%s.txt" % (t.lower(), fill))
            table.append(case("print %s of %s bytes" % (t, fill), ["print", t, "-"],
                              b"# " + t.encode() + b" 0 at 0x00000000\n" + text, stdin=data))
    table += [
        case("type names in any case", ["print", "v_frame", "V_FRAME.bin"], "print_V_FRAME.out"),
        case("standard input by -", ["print", "V_FRAME", "-"], "print_V_FRAME.out", stdin=frames),
        case("standard input by default", ["print", "V_FRAME"], "print_V_FRAME.out",
             stdin=frames),
        case("skip and count", ["print", "V_FRAME", "V_FRAME.bin", "--skip", "0x20", "--count",
                                "1"], "print_V_FRAME_skip.out"),
        case("count 0", ["print", "V_FRAME", "V_FRAME.bin", "--count", "0"]),
        case("short options", ["print", "V_FRAME", "V_FRAME.bin", "-s", "0x20", "-n", "1"],
             "print_V_FRAME_skip.out"),
        # What there is, and nothing else, with exit 0, as xxd -l and od -N do.
        case("skip past the end", ["print", "V_FRAME", "V_FRAME.bin", "--skip", "1000"]),
        case("skip to the end", ["print", "V_FRAME", "V_FRAME.bin", "--skip", "96"]),
        case("empty input", ["print", "V_FRAME", "-"]),
        case("skip from the end", ["print", "V_FRAME", "V_FRAME.bin", "--skip", "-0x20"],
             re.compile(rb"# V_FRAME 0 at 0x00000040\n[^#]*")),
        case("skip from the end of a pipe", ["print", "V_FRAME", "-s", "-32"], None,
             "qaxdbg: --skip -32: counting from the end needs a regular file; (standard input) "
             "is not one\n", 2, stdin=frames, pipe=True),
        case("skip from the end of standard input", ["print", "V_FRAME", "-s", "-32"],
             re.compile(rb"# V_FRAME 0 at 0x00000040\n[^#]*"), stdin=frames),
        case("skip from the end of hex text", ["print", "V_FRAME", "--hex", "-s", "-1",
                                               "frames.hex"], None,
             "qaxdbg: --skip -1: counting from the end needs bytes, not --hex text\n", 2),
        # A "+" before a number is nothing, as in xxd; "+-N" is xxd's "-s +-N".
        case("numbers with +", ["dump", "-s", "+0x20", "-n", "+4", "V_ERR.bin"],
             b"00000020          0080 0080" + b" " * 36 + b"....\n"),
        case("skip +-N from the end", ["dump", "-s", "+-16", "V_ERR.bin"],
             err_dump.splitlines(True)[2]),
        case("skip -+N", ["dump", "-s", "-+16", "V_ERR.bin"], None,
             "qaxdbg: --skip: '-+16' is not a number of bytes, or - and one to count from the "
             "end (" + NUMBERS + ")\n" + usage(" dump"), 2),
        case("a number with two +", ["print", "V_ERR", "-n", "++1", "V_ERR.bin"], None,
             "qaxdbg: --count: '++1' is not a number from 0 to 18446744073709551615 (" +
             NUMBERS + ")\n" + usage(" print"), 2),
        # The system gives such a file 0 bytes: its end is not known.
        case("skip from the end of a file of unknown size",
             ["dump", "-s", "-16", "/proc/self/status"], None,
             "qaxdbg: --skip -16: counting from the end needs the size of /proc/self/status, "
             "which is unknown (the system gives 0 bytes, but it holds data)\n", 2),
        case("skip from the end of standard input of unknown size", ["print", "V_ERR", "-s", "-16"],
             None, "qaxdbg: --skip -16: counting from the end needs the size of (standard "
             "input), which is unknown (the system gives 0 bytes, but it holds data)\n", 2,
             stdin="/proc/self/status"),
        case("skip from the end of an empty file", ["dump", "-s", "-16"]),
        # "--" ends the options of every command.
        case("-- before a file named like an option: dump", ["dump", "--", "-V_ERR.bin"], None,
             "qaxdbg: -V_ERR.bin: No such file or directory\n", 2),
        case("-- before a file named like an option: print", ["print", "V_ERR", "--",
                                                              "-V_ERR.bin"], None,
             "qaxdbg: -V_ERR.bin: No such file or directory\n", 2),
        case("-- before a file named like an option: scan", ["scan", "--", "-V_ERR.log"], None,
             "qaxdbg: -V_ERR.log: No such file or directory\n", 2),
        case("-- before a file named like an option: reg", ["reg", "--", "-x.reg", "HKCU\\X"],
             None, "qaxdbg: -x.reg: No such file or directory\n", 2),
        case("-- before the operands", ["print", "--", "V_ERR", "V_ERR.bin"], "print_V_ERR.out"),
        case("-- in time", ["time", "--", "2000-02-29"], b"2000/02/29 Tue 00:00:00\n"),
        case("-- in types", ["types", "--"], "types.out"),
        case("an operand too many after --", ["dump", "--", "V_ERR.bin", "x"], None,
             "qaxdbg: unexpected argument 'x'\n" + usage(" dump"), 2),
        case("a second -- is an operand", ["dump", "--", "--"], None,
             "qaxdbg: --: No such file or directory\n", 2),
        case("records inside other records", ["print", "VTIMER", "V_SINF.bin", "--skip", "320",
                                              "--count", "3"], "print_VTIMER_in_V_SINF.out"),
        case("truncated last record", ["print", "V_FRAME"], "print_V_FRAME.out",
             "qaxdbg: (standard input): truncated V_FRAME at offset 96: expected 32 bytes, "
             "found 7\n", 1, stdin=frames + frames[:7]),
        case("truncated file", ["print", "V_SINF", "V_FRAME.bin"], None,
             "qaxdbg: V_FRAME.bin: truncated V_SINF at offset 0: expected 592 bytes, "
             "found 96\n", 1),
        case("hex text: C array and pairs", ["print", "V_FRAME", "--hex", "frames.hex"],
             "print_V_FRAME_hex.out"),
        # A record is printed only once every line holding its bytes is good.
        case("hex text: bad character", ["print", "V_IOR", "--hex"], b"# V_IOR 0 at 0x00000000\n"
             b"ioaddr          :     0x3412(13330)\nsize            :     0x0000(0)\n",
             "qaxdbg: (standard input):3:5: expected a second hex digit, found 'g'\n", 1,
             stdin=b"12 34\n00,00\n00 3g 00\n"),
        case("hex text: a bad line holds back its record", ["print", "V_IOR", "--hex"], None,
             "qaxdbg: (standard input):2:8: expected a second hex digit, found 'g'\n", 1,
             stdin=b"12 34\n00,00 3g\n"),
        case("hex text: od's address column", ["print", "V_ERR", "--hex"], None,
             "qaxdbg: (standard input):1:8: expected the end of the line after a run of hex "
             "digits, found '0'\n", 1, stdin=OD_TEXT),
        case("hex text: hexdump -C", ["print", "V_ERR", "--hex"], None,
             "qaxdbg: (standard input):1:11: expected the end of the line after a run of hex "
             "digits, found '0'\n", 1, stdin=HEXDUMP_TEXT),
        case("hex text: a dump without its line ends", ["print", "V_ERR", "--hex"], None,
             "qaxdbg: (standard input):1:80: expected the end of the line, found '0'\n", 1,
             stdin=err_dump.replace(b"\n", b"")),
        case("hex text: runs as xxd -p writes them", ["print", "V_ERR", "--hex"],
             "print_V_ERR.out", stdin=b"".join(
                 sample("V_ERR.bin")[at:at + 30].hex().encode() + b"\n"
                 for at in range(0, len(sample("V_ERR.bin")), 30))),
        case("hex text: a dump with comments", ["print", "V_ERR", "--hex"], "print_V_ERR.out",
             stdin=b"# V_ERR.bin\n\n" + err_dump),
        # Inside a dump each line's address is the previous line's plus 16; a
        # new dump begins after its last line, after a prompt the reader quit
        # at, and at the address the first dump began at.
        case("hex text: a dump with a line missing", ["print", "V_ERR", "--hex"],
             run(["print", "V_ERR", "-"], stdin=sample("V_ERR.bin")[:16])[1],
             "qaxdbg: (standard input):2:7: expected address 00000010, the previous line's plus "
             "16, found '2'\n", 1, stdin=b"".join(err_dump.splitlines(True)[0::2])),
        case("hex text: dumps of two files one after another", ["print", "V_ERR", "--hex"],
             run(["print", "V_ERR", "-"], stdin=sample("V_ERR.bin") * 2)[1],
             stdin=err_dump + err_dump),
        case("hex text: the next dump on the line of a prompt quit at",
             ["print", "V_ERR", "--hex"],
             run(["print", "V_ERR", "-"], stdin=sample("V_ERR.bin")[:16] + sample("V_ERR.bin"))[1],
             stdin=err_dump.splitlines(True)[0] + PROMPT + err_dump),
        # Text in UTF-16 with its byte-order mark, as Windows PowerShell writes
        # with ">", reads as text, in either byte order.
        case("hex text in UTF-16LE", ["print", "V_ERR", "--hex"], "print_V_ERR.out",
             stdin=b"\xff\xfe" + err_dump.replace(b"\n", b"\r\n").decode().encode("utf-16-le")),
        case("hex text in UTF-16BE", ["print", "V_ERR", "--hex"], "print_V_ERR.out",
             stdin=b"\xfe\xff" + err_dump.decode().encode("utf-16-be")),
        case("hex text in UTF-16 with a lone surrogate", ["print", "V_ERR", "--hex"],
             run(["print", "V_ERR", "-"], stdin=sample("V_ERR.bin")[:32])[1],
             "qaxdbg: (standard input):3:9: expected a character, found the low surrogate "
             "0xDC00 alone\n", 1,
             stdin=b"\xff\xfe" + err_dump[:168].decode().encode("utf-16-le") + b"\x00\xdc"),
        case("scan of a log in UTF-16LE", ["scan"], run(["scan"], stdin=err_log)[1],
             scan_summary(3, 0, 3), stdin=b"\xff\xfe" + err_log.decode().encode("utf-16-le")),
        case("scan of a log with a UTF-8 byte-order mark", ["scan"],
             run(["scan"], stdin=err_log)[1], scan_summary(3, 0, 3),
             stdin=b"\xef\xbb\xbf" + err_log),
        case("scan of a log in UTF-16 cut in a character", ["scan"],
             run(["scan"], stdin=err_log)[1],
             "qaxdbg: (standard input):%d:1: expected UTF-16 text of an even number of bytes, "
             "found one byte more at its end\n" % (err_log.count(b"\n") + 1)
             + scan_summary(3, 0, 4), 1,
             stdin=b"\xfe\xff" + err_log.decode().encode("utf-16-be") + b"\x00"),
        case("hex text: bad line in a dump", ["print", "V_IOR", "--hex"], None,
             "qaxdbg: (standard input):1:21: expected a hex digit pair, found 'Z'\n", 1,
             stdin=b"00000000          01Z2\n"),
        case("unknown type", ["print", "V_FOO", "V_FRAME.bin"], None,
             "qaxdbg: unknown record type 'V_FOO' ('qaxdbg types' lists them)\n", 2),
        case("missing file", ["print", "V_FRAME", "no-such-file.bin"], None,
             "qaxdbg: no-such-file.bin: No such file or directory\n", 2),
        case("a directory", ["print", "V_FRAME", "."], None, "qaxdbg: .: Is a directory\n", 2),
        case("a directory, no record asked for", ["print", "V_FRAME", ".", "--count", "0"], None,
             "qaxdbg: .: Is a directory\n", 2),
        case("bad number", ["print", "V_FRAME", "V_FRAME.bin", "--skip", "12q"], None,
             "qaxdbg: --skip: '12q' is not a number of bytes, or - and one to count from the end ("
             + NUMBERS + ")\n" + usage(" print"), 2),
        case("negative count", ["print", "V_FRAME", "V_FRAME.bin", "--count", "-1"], None,
             re.compile(r"qaxdbg: .*\n" + re.escape(usage(" print"))), 2),
        case("bad format", ["print", "V_FRAME", "--format", "xml"], None,
             re.compile(r"qaxdbg: --format: .*\n" + re.escape(usage(" print"))), 2),
        case("no type", ["print"], None,
             re.compile(r"qaxdbg: TYPE is required\n" + re.escape(usage(" print"))), 2),
        case("unknown option", ["--foo"], None,
             "qaxdbg: unknown option '--foo'\n" + usage(""), 2),
        case("unknown option before a command", ["--foo", "types"], None,
             "qaxdbg: unknown option '--foo'\n" + usage(""), 2),
        case("unknown option of a command", ["dump", "-x", "16", "V_ERR.bin"], None,
             "qaxdbg: unknown option '-x'\n" + usage(" dump"), 2),
        case("unknown option where TYPE is missing", ["print", "--foo"], None,
             "qaxdbg: unknown option '--foo'\n" + usage(" print"), 2),
        case("an operand too many", ["print", "V_FRAME", "V_FRAME.bin", "extra"], None,
             "qaxdbg: unexpected argument 'extra'\n" + usage(" print"), 2),
        case("no subcommand", [], None,
             re.compile(r"qaxdbg: A subcommand is required\n" + re.escape(usage(""))), 2),
        case("unknown subcommand", ["frobnicate"], None,
             "qaxdbg: unknown command 'frobnicate' (commands: print, dump, time, reg, types, scan, diff)\n"
             + usage(""), 2),
        case("version", ["--version"], b"qaxdbg 1.0.0\n"),
        case("dump", ["dump", "V_STATUS.bin"], "dump_V_STATUS.out"),
        case("dump part at an address", ["dump", "V_SINF.bin", "--skip", "0x13C", "--length",
                                         "21", "--address", "0xFFFFFFF8"],
             "dump_V_SINF_part.out"),
        case("dump of nothing", ["dump", "-"]),
        case("dump of no bytes asked for", ["dump", "V_ERR.bin", "--length", "0"]),
        case("dump skip past the end", ["dump", "V_ERR.bin", "--skip", "1k"]),
        case("dump length past the end", ["dump", "V_VTC.bin", "--skip", "20", "--length", "64"],
             VTC_TAIL),
        case("dump skip from the end", ["dump", "V_VTC.bin", "-s", "-4"], VTC_TAIL),
        case("dump skip from the end, more than there is", ["dump", "V_VTC.bin", "-s", "-1G",
                                                           "-l", "4"],
             b"00000000          0500 0000" + b" " * 36 + b"....\n"),
        case("dump skip from the end of a pipe", ["dump", "--skip=-4"], None,
             "qaxdbg: --skip -4: counting from the end needs a regular file; (standard input) "
             "is not one\n", 2, stdin=frames, pipe=True),
        case("dump of a missing file", ["dump", "no-such-file.bin"], None,
             "qaxdbg: no-such-file.bin: No such file or directory\n", 2),
        case("dump of a missing file, no bytes asked for", ["dump", "no-such-file.bin", "-n",
                                                           "0"], None,
             "qaxdbg: no-such-file.bin: No such file or directory\n", 2),
        case("dump of a directory, no bytes asked for", ["dump", ".", "--length", "0"], None,
             "qaxdbg: .: Is a directory\n", 2),
        case("dump of a directory as standard input", ["dump", "-n", "0"], None,
             "qaxdbg: (standard input): Is a directory\n", 2, stdin=examples()),
        case("dump address too large", ["dump", "V_ERR.bin", "--address", "0x100000000"], None,
             "qaxdbg: --address: '0x100000000' is not a number from 0 to 4294967295 (" + NUMBERS
             + ")\n" + usage(" dump"), 2),
        case("dump number too large", ["dump", "V_ERR.bin", "--length", "17179869184G"], None,
             "qaxdbg: --length: '17179869184G' is not a number from 0 to 18446744073709551615 ("
             + NUMBERS + ")\n" + usage(" dump"), 2),
        case("time", ["time", "2024-03-15T09:07:05.042"], b"2024/03/15 Fri 09:07:05\n"),
        case("time --date", ["time", "--date", "2024-03-15T09:07:05.042"], b"2024/03/15 Fri\n"),
        case("time --time", ["time", "--time", "2024-03-15T09:07:05.042"], b"09:07:05.042\n"),
        case("time of day alone", ["time", "--time", "23:59:60,5"], b"23:59:60.500\n"),
        case("date alone", ["time", "2000-01-01"], b"2000/01/01 Sat 00:00:00\n"),
        case("leap day", ["time", "--date", "2024-02-29"], b"2024/02/29 Thu\n"),
        case("space for T", ["time", "1970-01-01 00:00"], b"1970/01/01 Thu 00:00:00\n"),
        case("no such date", ["time", "2023-02-29"], None,
             "qaxdbg: '2023-02-29': no such date\n", 2),
        case("time out of range", ["time", "2024-03-15T24:00"], None,
             "qaxdbg: '2024-03-15T24:00': the time of day is out of range\n", 2),
        case("time zone", ["time", "2024-03-15T09:07:05Z"], None,
             "qaxdbg: '2024-03-15T09:07:05Z': time zones are not supported: give the local "
             "time\n", 2),
        case("not a time", ["time", "yesterday"], None,
             "qaxdbg: 'yesterday': expected YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss[.sss]]\n", 2),
        case("empty time", ["time", ""], None,
             "qaxdbg: '': expected YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss[.sss]]\n", 2),
        case("not a time of day", ["time", "--time", "9:07"], None,
             "qaxdbg: '9:07': expected hh:mm[:ss[.sss]] or YYYY-MM-DDThh:mm[:ss[.sss]]\n", 2),
        case("four fraction digits", ["time", "--time", "09:07:05.1234"], None,
             "qaxdbg: '09:07:05.1234': more than three fraction digits: the finest unit is the "
             "millisecond\n", 2),
        case("leap day of a 400th year", ["time", "2000-02-29"], b"2000/02/29 Tue 00:00:00\n"),
        case("no leap day in a 100th year", ["time", "1900-02-29"], None,
             "qaxdbg: '1900-02-29': no such date\n", 2),
        case("the first day of the years", ["time", "--date", "0001-01-01"], b"0001/01/01 Mon\n"),
        case("time of day without --time", ["time", "09:07"], None,
             "qaxdbg: '09:07': a time of day alone needs --time; otherwise give the date too\n",
             2),
        case("--date and --time", ["time", "--date", "--time"], None,
             "qaxdbg: --date excludes --time\n" + usage(" time"), 2),
        case("now", ["time"], re.compile(rb"\d{4}/\d\d/\d\d (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                         rb"\d\d:\d\d:\d\d\n")),
        case("now, date", ["time", "--date"],
             re.compile(rb"\d{4}/\d\d/\d\d (Sun|Mon|Tue|Wed|Thu|Fri|Sat)\n")),
        case("now, time", ["time", "--time"], re.compile(rb"\d\d:\d\d:\d\d\.\d{3}\n")),
    ]
    key = "HKCU\\Software\\QaxDbg\\Sample"
    table += [
        case("reg key", ["reg", "sample.reg", key], "reg_sample.out"),
        case("reg key by its long root name",
             ["reg", "sample.reg", "HKEY_CURRENT_USER\\Software\\QaxDbg\\Sample"],
             "reg_sample.out"),
        case("reg value", ["reg", "sample.reg", key, "Key"], b"\tKey = 00 7F FF 10 \n"),
        case("reg string value", ["reg", "sample.reg", key + "\\Stations", "Master"],
             b"\tMaster = \"STN-00\"\n"),
        case("reg missing key", ["reg", "sample.reg", key + "\\Nothing"], None,
             "qaxdbg: HKCU\\Software\\QaxDbg\\Sample\\Nothing: no such key\n", 1),
        case("reg missing value", ["reg", "sample.reg", key, "Nothing"], None,
             "qaxdbg: HKCU\\Software\\QaxDbg\\Sample: no value named 'Nothing'\n", 1),
        case("reg bad root", ["reg", "sample.reg", "HKXX\\Software"], None,
             "qaxdbg: 'HKXX\\Software': expected a root key (HKEY_CLASSES_ROOT or HKCR, "
             "HKEY_CURRENT_USER or HKCU, HKEY_LOCAL_MACHINE or HKLM, HKEY_USERS or HKU), then \\ "
             "and the path\n", 2),
        case("reg missing file", ["reg", "no-such-file.reg", key], None,
             "qaxdbg: no-such-file.reg: No such file or directory\n", 2),
        case("reg bad file", ["reg", "frames.hex", key], None,
             "qaxdbg: frames.hex:1:1: expected \"Windows Registry Editor Version 5.00\" or "
             "\"REGEDIT4\" on the first line\n", 1),
    ]
    # Values that the library prints and values it cannot: every one is
    # listed or named, in order; REGEDIT4 bytes that are not UTF-8 stay bytes.
    odd = (b"REGEDIT4\n\n[HKEY_CURRENT_USER\\Odd]\n@=\"default\"\n\"a\"=\"1\"\n"
           b"\"big\"=hex:" + b"00," * 4096 + b"00\n\"" + b"n" * 600 + b"\"=\"long name\"\n"
           b"\"\xe9t\xe9\"=\"caf\xe9\"\n\"multi\"=hex(7):61,00,62,00,00\n"
           b"\"q\"=hex(b):01,00,00,00,00,00,00,80\n\"x\"=hex(42):01\n\"z\"=\"3\"\n"
           # Typed data that its type cannot say whole: no zero, a short dword.
           b"\"no zero\"=hex(1):61,62\n\"short\"=hex(4):01,02\n")
    table += [
        case("reg from standard input", ["reg", "-", key], "reg_sample.out",
             stdin=sample("sample.reg")),
        case("reg bad file on standard input", ["reg", "-", key], None,
             "qaxdbg: (standard input):1:1: expected \"Windows Registry Editor Version 5.00\" or "
             "\"REGEDIT4\" on the first line\n", 1, stdin=b"x\n"),
        case("reg -r", ["reg", "-r", "sample.reg", "HKCU\\Software\\QaxDbg"], "reg_recursive.out"),
        case("reg --format json -r", ["reg", "--format", "json", "-r", "sample.reg",
                                      "HKCU\\Software\\QaxDbg"], "reg_json.out"),
        case("reg --format json, one value", ["reg", "--format", "json", "sample.reg", key, "Bus"],
             b'{"key":"HKCU\\\\Software\\\\QaxDbg\\\\Sample","name":"Bus","type":"REG_DWORD",'
             b'"data":1}\n'),
        case("reg a value too long: named, and the listing goes on", ["reg", "-", "HKCU\\Odd"],
             b"\t = \"default\"\n\ta = \"1\"\n\t" + b"n" * 600 + b" = \"long name\"\n"
             b"\t\xe9t\xe9 = \"caf\xe9\"\n\tmulti = (unknown)\n\tq = (unknown)\n\tx = (unknown)\n"
             b"\tz = \"3\"\n\tno zero = \"ab\"\n\tshort = (unknown)\n",
             "qaxdbg: HKCU\\Odd: value 'big' holds 4097 bytes, more than the 4096 that can be "
             "printed\n", 1, stdin=odd),
        case("reg the default value by @", ["reg", "-", "HKCU\\Odd", "@"], b"\t = \"default\"\n",
             stdin=odd),
        case("reg the default value by ''", ["reg", "-", "HKCU\\Odd", ""], b"\t = \"default\"\n",
             stdin=odd),
        case("reg --format json: every value, text that is not UTF-8 in hex",
             ["reg", "--format", "json", "-", "HKCU\\Odd"], "reg_json_odd.out", stdin=odd),
    ]
    table += [
        case("scan --binary without --type", ["scan", "--binary", "-"], None,
             "qaxdbg: --binary needs --type: the records of one type go back to back\n", 2),
        case("scan of an unknown type", ["scan", "--type", "V_FOO", "-"], None,
             "qaxdbg: unknown block type 'V_FOO' (dump, time, COAUTHINFO or a record type: "
             "'qaxdbg types')\n", 2),
        case("scan --binary of COAUTHINFO", ["scan", "--type", "coauthinfo", "--binary"], None,
             "qaxdbg: --binary: a COAUTHINFO holds pointers of the program that printed it\n",
             2),
        case("scan of an empty type name", ["scan", "--type", "", "-"], None,
             "qaxdbg: unknown block type '' (dump, time, COAUTHINFO or a record type: "
             "'qaxdbg types')\n", 2),
        case("scan of an empty log", ["scan"], None,
             "qaxdbg: (standard input): no block found\n", 1),
        case("print --help states --hex's line limit and dump rules", ["print", "--help"],
             re.compile(rb"(?s).*\n--hex: a line gives at most 1 MiB of bytes\. Dump lines are "
                        rb"exactly those of qaxdbg dump\n\(upper-case digits\), each line's "
                        rb"address the previous line's plus 16; a new dump\nbegins after a "
                        rb"short line, a prompt quit at, an empty or '#' line, or at the\n"
                        rb"address the first dump began at\.\nLines end in LF or CRLF \(a lone CR "
                        rb"ends none\)\. Tabs stand for spaces to 8-column\nstops; a dump line "
                        rb"may lack the spaces it ended in \(an editor's\), its bytes then\n"
                        rb"those of its hex digits\.\n.*")),
    ]
    table += unicode_reg_cases()
    for sub in ["print", "dump", "time", "reg", "types", "scan", "diff"]:
        table.append(case(sub + " --help", [sub, "--help"],
                          re.compile(rb"(?s).*Usage: qaxdbg " + sub.encode() + rb".*Example.*")))
    return table


# A registry file in UTF-16, as regedit writes it: names, subkeys and text
# beyond any ANSI code page, a surrogate pair among them.
UNICODE_REG_TEXT = (
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\QaxDbg\\Unicode]\r\n"
    '"ok"="日本"\r\n'
    '"バイト"=hex:e6,97,a5\r\n'
    '"リスト"=hex(7):00,4e,00,00,8c,4e,00,00,00,00\r\n'
    '"日本"="x"\r\n'
    '"絵文字"=hex(2):3d,d8,00,de,00,00\r\n\r\n'
    "[HKEY_CURRENT_USER\\Software\\QaxDbg\\Unicode\\キー]\r\n"
    '"名前"="値"\r\n')


def unicode_reg():
    """The path of UNICODE_REG_TEXT in a file, made once per run."""
    global UNICODE_REG
    if UNICODE_REG is None:
        handle, UNICODE_REG = tempfile.mkstemp(suffix=".reg")
        atexit.register(os.remove, UNICODE_REG)
        with os.fdopen(handle, "wb") as f:
            f.write(b"\xff\xfe" + UNICODE_REG_TEXT.encode("utf-16-le"))
    return UNICODE_REG


UNICODE_REG = None
UNICODE_JSON = "".join(
    '{"key":"HKCU\\\\Software\\\\QaxDbg\\\\Unicode%s","name":"%s","type":"%s","data":%s}\n'
    % line for line in [("", "ok", "REG_SZ", '"日本"'), ("", "バイト", "REG_BINARY", '"e697a5"'),
                        ("", "リスト", "REG_MULTI_SZ", '["一","二"]'),
                        ("", "日本", "REG_SZ", '"x"'), ("", "絵文字", "REG_EXPAND_SZ", '"\U0001F600"'),
                        ("\\\\キー", "名前", "REG_SZ", '"値"')]).encode()


def unicode_reg_cases():
    """Names, subkeys and text in Unicode: in UTF-8, as the Linux store holds
    them, on Windows too."""
    key = "HKCU\\Software\\QaxDbg\\Unicode"
    path = unicode_reg()
    return [
        case("reg Unicode names and text", ["reg", path, key],
             "[キー]\n\tok = \"日本\"\n\tバイト = E6 97 A5 \n\tリスト = (unknown)\n"
             "\t日本 = \"x\"\n\t絵文字 = (unknown)\n".encode()),
        case("reg a Unicode key and value named", ["reg", path, key + "\\キー", "名前"],
             "\t名前 = \"値\"\n".encode()),
        case("reg Unicode names and text as JSON", ["reg", path, "-r", "--format", "json", key],
             UNICODE_JSON),
    ]


# Cases that Windows cannot have, and why.
NOT_ON_WINDOWS = {
    # /proc is Linux's.
    "skip from the end of a file of unknown size",
    "skip from the end of standard input of unknown size",
    # A directory cannot be standard input there (cmd refuses "< ."); Wine
    # passes a directory's descriptor on as an empty stream.
    "dump of a directory as standard input",
}


def wine_value_order(text):
    """A key's listing with its values in Wine's order: Wine's registry keeps
    values sorted by name, Windows and the Linux store in creation order."""
    lines = text.splitlines(keepends=True)
    keys = [line for line in lines if not line.startswith(b"\t")]
    values = [line for line in lines if line.startswith(b"\t")]
    return b"".join(keys + sorted(values, key=lambda line: line.split(b" = ")[0].lower()))


def windows_cases(table):
    """The cases for qaxdbg.exe: `reg` reads the live registry there, so its
    cases name no file and run after their file (sample.reg, the Unicode
    one) has been imported into the Wine prefix, in a UTF-8 locale in which
    Wine passes Unicode arguments on; the cases of other .reg files are
    Linux's alone."""
    for c in table:
        argv = c["argv"]
        if argv[:1] == ["reg"] and "--help" not in argv:
            if argv[1] not in ("sample.reg", UNICODE_REG):
                continue
            c = dict(c, argv=["reg"] + argv[2:], registry=argv[1], reorder=wine_value_order,
                     env=UTF8_LOCALE)
        if c["name"] not in NOT_ON_WINDOWS:
            yield c


def run_commands():
    table = cases()
    if ARGS.wine:
        table = list(windows_cases(table))
    results = parallel(lambda c: run(c["argv"], c["stdin"], pipe=c["pipe"],
                                     registry=c.get("registry"), env=c.get("env")), table)
    for c, (code, out, err) in zip(table, results):
        what = "%s: qaxdbg %s" % (c["name"], " ".join(c["argv"]))
        want = c["out"]
        if isinstance(want, str):
            path = os.path.join(expected_dir(), want)
            if ARGS.update and code == c["code"]:
                with open(path, "wb") as f:
                    f.write(out)
            with open(path, "rb") as f:
                want = f.read()
        if isinstance(want, bytes) and "reorder" in c:
            want = c["reorder"](want)
        if want is None:
            want = b""
        if isinstance(want, re.Pattern):
            check(want.fullmatch(out) is not None, what + ": standard output %r" % out[:200])
        else:
            check(out == want, what + ": standard output differs:\n%s\n--- expected\n%s"
                  % (out[:2000].decode("latin-1"), want[:2000].decode("latin-1")))
        if isinstance(c["err"], re.Pattern):
            check(c["err"].fullmatch(err) is not None, what + ": standard error %r" % err)
        else:
            check(err == c["err"], what + ": standard error %r, expected %r" % (err, c["err"]))
        check(code == c["code"], what + ": exit %d, expected %d" % (code, c["code"]))
    run_write_errors()


def failing_sink(target):
    """A stream that refuses writes: /dev/full, or a pipe whose reader is closed."""
    if target == "/dev/full":
        return open("/dev/full", "wb")
    reader, writer = os.pipe()
    os.close(reader)
    return os.fdopen(writer, "wb")


def run_write_errors():
    """Output that cannot be written: a long one fails mid-way, a short one
    when it is flushed at the end. On /dev/full (no space left), and on a
    pipe whose reader has gone, with SIGPIPE ignored as a shell may leave it."""
    if not sys.platform.startswith("linux") or ARGS.wine:
        return
    commands = [["print", "V_SINF", "V_SINF.bin"], ["print", "V_SINF", "--format", "json",
                                                   "V_SINF.bin"],
                ["dump", "V_SINF.bin"], ["types"], ["time"], ["--help"]]
    targets = [("a closed pipe", "Broken pipe")]
    if os.path.exists("/dev/full") and stat.S_ISCHR(os.stat("/dev/full").st_mode):
        targets.append(("/dev/full", "No space left on device"))
    else:
        check(False, "write errors: /dev/full is not the character device it should be")
    for target, reason in targets:
        for argv in commands:
            with failing_sink(target) as sink:
                done = subprocess.run([ARGS.qaxdbg] + argv, stdout=sink, stderr=subprocess.PIPE,
                                      cwd=examples(), timeout=120, restore_signals=False)
            err = done.stderr.decode()
            check(done.returncode == 2 and err == "qaxdbg: write error: %s\n" % reason,
                  "write error on %s, qaxdbg %s: exit %d, standard error %r"
                  % (target, " ".join(argv), done.returncode, err))


# ---------------------------------------------------------------- json

def layouts():
    sys.path.insert(0, examples())
    import generate  # the sample generator's record layouts
    return generate.LAYOUTS, generate.SIZES


def flatten(value):
    if isinstance(value, dict):
        return [v for item in value.values() for v in flatten(item)]
    if isinstance(value, list):
        return [v for item in value for v in flatten(item)]
    return [value]


def run_json():
    formats, sizes = layouts()
    outputs = parallel(lambda t: run(["print", t, t + ".bin", "--format", "json"]), TYPES)
    for t, (code, out, err) in zip(TYPES, outputs):
        data = sample(t + ".bin")
        if not check(code == 0 and err == "", "json %s: exit %d, %r" % (t, code, err)):
            continue
        lines = out.decode("utf-8").splitlines()
        check(len(lines) == len(data) // sizes[t], "json %s: %d lines" % (t, len(lines)))
        for index, line in enumerate(lines):
            obj = json.loads(line)
            offset = index * sizes[t]
            record = data[offset:offset + sizes[t]]
            what = "json %s record %d" % (t, index)
            check(list(obj)[:4] == ["type", "index", "offset", "fields"], what + ": keys")
            check((obj["type"], obj["index"], obj["offset"]) == (t, index, offset),
                  what + ": head %r" % [obj["type"], obj["index"], obj["offset"]])
            try:
                if t == "V_READ":
                    check(struct.pack("<ii", *flatten(obj["fields"])) == record[:8],
                          what + ": head fields")
                    check(isinstance(obj["caption"], str) and obj["caption"] != "",
                          what + ": caption")
                    inner = obj["record"]
                    if inner is not None:
                        packed = struct.pack(formats[inner["type"]], *flatten(inner["fields"]))
                        check(packed == record[8:8 + len(packed)], what + ": carried record")
                else:
                    check(struct.pack(formats[t], *flatten(obj["fields"])) == record,
                          what + ": values do not give the record's bytes back")
            except struct.error as e:
                check(False, what + ": a value is outside its declared type: %s" % e)
    # Captions and carried types of the envelopes.
    code, out, _ = run(["print", "V_READ", "V_READ.bin", "--format", "json"])
    seen = [(o["fields"]["data_type"], o["caption"], o["record"] and o["record"]["type"])
            for o in map(json.loads, out.decode("utf-8").splitlines())]
    check(seen == [(1, "応答フレーム", "V_FRAME"), (2, "受信フレーム", "V_FRAME"),
                   (3, "通信エラー情報", "V_ERR"), (4, "バス,STN状態変化情報", "V_STATUS"),
                   (7, "ネットワーク時刻変化情報", "V_VTC"), (5, "リードデータタイプ不明", None),
                   (0, "リードデータタイプ不明", None), (-1, "リードデータタイプ不明", None)],
          "json V_READ captions: %r" % seen)
    # JSON and text agree on the records hex text gives.
    code, dumped, _ = run(["dump", "V_SINF.bin"])
    code, via_hex, _ = run(["print", "V_SINF", "--hex", "--format", "json"], dumped)
    _, direct, _ = run(["print", "V_SINF", "V_SINF.bin", "--format", "json"])
    check(code == 0 and via_hex == direct, "json of dumped and re-read V_SINF records")
    run_types_layout()
    run_csv()
    run_diff()


def run_diff():
    """qaxdbg diff: two captures compared record by record, by index or by key."""
    frames = sample("V_FRAME.bin")
    changed = bytearray(frames)
    changed[32 + 14] ^= 1  # record 1's src_stn
    sinf = bytearray(sample("V_SINF.bin"))
    sinf[320 + 3 * 4] ^= 1  # record 0's vtimer[3].t_ack: vtimer is at offset 320
    tdr = bytearray(sample("QAX_V_TDR.bin"))
    tdr[34] ^= 1  # entry[17], cell 18 on the grid's second line beside cells 2, 34 and 50
    with tempfile.TemporaryDirectory() as work:
        for name, data in [("a.bin", frames), ("b.bin", changed), ("short.bin", frames[32:]),
                           ("s.bin", sinf), ("cut.bin", frames[:40]), ("t.bin", tdr)]:
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        sinf_path = os.path.join(examples(), "V_SINF.bin")
        src = [b"src STN         :     0x0305(773)(D:3 S:5)",
               b"src STN         :     0xFFFF(65535)(D:255 S:255)",
               b"src STN         :     0xFFFE(65534)(D:255 S:254)"]
        for argv, want_out, want_err, want_code in [
                (["V_FRAME", "a.bin", "a.bin"], b"", "", 0),
                (["V_FRAME", "a.bin", "b.bin"],
                 b"# V_FRAME A 1 at 0x00000020, B 1 at 0x00000020\n-" + src[1] + b"\n+" + src[2] +
                 b"\n", "", 1),
                (["v_frame", "a.bin", "b.bin", "--format", "json"],
                 b'{"type":"V_FRAME","index_a":1,"offset_a":32,"index_b":1,"offset_b":32,'
                 b'"lines":[{"line":6,"key":"src_stn","label":"src STN","a":"' + src[1] +
                 b'","b":"' + src[2] + b'"}]}\n', "", 1),
                # By index, a record missing at the start misaligns all; by key, one is missing.
                (["V_FRAME", "a.bin", "short.bin", "--key", "request_id"],
                 b"# V_FRAME A 0 at 0x00000000 only\n", "", 1),
                (["V_FRAME", "short.bin", "a.bin", "--key", "request_id", "--format", "json"],
                 b'{"type":"V_FRAME","index_b":0,"offset_b":0,"only":"b"}\n', "", 1),
                (["V_SINF", sinf_path, "s.bin", "--format", "json"],
                 b'{"type":"V_SINF","index_a":0,"offset_a":0,"index_b":0,"offset_b":0,"lines":'
                 b'[{"line":163,"key":"vtimer[3].t_ack","label":"t_ack",'
                 b'"a":"t_ack           :     0x0353(851)","b":"t_ack           :     0x0352(850)"}]}'
                 b'\n', "", 1),
                (["QAX_V_TDR", os.path.join(examples(), "QAX_V_TDR.bin"), "t.bin", "--format",
                  "json"],
                 b'{"type":"QAX_V_TDR","index_a":0,"offset_a":0,"index_b":0,"offset_b":0,'
                 b'"lines":[{"line":2,"key":"entry[17]","label":null,'
                 b'"a":" 2:0x002A(   42)  18:0x027A(  634)  34:0x00E2(  226)  50:0x0332(  818)",'
                 b'"b":" 2:0x002A(   42)  18:0x027B(  635)  34:0x00E2(  226)  50:0x0332(  818)"}]}'
                 b'\n', "", 1),
                (["V_FRAME", "a.bin", "nope.bin"], b"",
                 "qaxdbg: nope.bin: No such file or directory\n", 2),
                (["V_FRAME", "a.bin", "cut.bin"], b"",
                 "qaxdbg: cut.bin: truncated V_FRAME at offset 32: expected 32 bytes, found 8\n",
                 2),
                (["V_FRAME", "a.bin", "b.bin", "--key", "nope"], b"",
                 "qaxdbg: --key: no field 'nope' of one value; the fields of V_FRAME that may be "
                 "keys: request_id,hoc_hec,a_timer,dummy,dest_stn,src_stn,length,control_flag,"
                 "header_check_sum,data_check_sum,frame_type,status,echo,ap_command,"
                 "data_word_length\n", 2)]:
            code, out, err = run(["diff"] + argv, cwd=work)
            check((code, out, err) == (want_code, want_out, want_err),
                  "diff %s: exit %d, %r, %r" % (" ".join(argv), code, out, err))


def csv_columns(fields, prefix=""):
    """A JSON fields object as CSV columns: arrays key[i], records key[i].sub."""
    for key, value in fields.items():
        if isinstance(value, list):
            for i, element in enumerate(value):
                if isinstance(element, dict):
                    yield from csv_columns(element, "%s%s[%d]." % (prefix, key, i))
                else:
                    yield "%s%s[%d]" % (prefix, key, i), str(element)
        else:
            yield prefix + key, str(value)


def check_csv_against_json(what, out, js, position):
    """CSV text against the JSON lines of the same records: each row the
    JSON's values flattened (a carrier's caption, record_type and record.*),
    with position(obj)'s columns. Returns the rows."""
    rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
    header, rows = rows[0], rows[1:]
    want = []
    for obj in map(json.loads, js.decode("utf-8").splitlines()):
        cells = dict(csv_columns(obj["fields"]), **position(obj))
        if "caption" in obj:
            carried = obj.get("record")
            cells.update(caption=obj["caption"], record_type=carried["type"] if carried else "")
            cells.update(csv_columns(carried["fields"] if carried else {}, "record."))
        check(set(cells) <= set(header), "%s: columns %r missing" %
              (what, sorted(set(cells) - set(header))))
        want.append([cells.get(column, "") for column in header])
    first = [(a, b) for a, b in zip(rows, want) if a != b][:1]
    check(rows == want, "%s: %d rows for %d, first differing %r" %
          (what, len(rows), len(want), first))
    return rows


def run_csv():
    """print --format csv: read back by Python's csv module, the JSON's values;
    --fields selects and orders the fields of both."""
    outputs = parallel(lambda t: (run(["print", t, t + ".bin", "--format", "csv"]),
                                  run(["print", t, t + ".bin", "--format", "json"])), TYPES)
    for t, ((code, out, err), (_, js, _)) in zip(TYPES, outputs):
        if not check(code == 0 and err == "" and out.endswith(b"\r\n"),
                     "csv %s: exit %d, %r" % (t, code, err)):
            continue
        check_csv_against_json("csv " + t, out, js, lambda obj: {
            "index": str(obj["index"]), "input_offset": str(obj["offset"])})
    for argv, want_out, want_err, want_code in [
            (["print", "V_FRAME", "V_FRAME.bin", "--format", "csv", "--fields", "src_stn,dest_stn",
              "-n", "2"],
             b"index,input_offset,src_stn,dest_stn\r\n0,0,773,258\r\n1,32,65535,65535\r\n", "", 0),
            (["print", "V_FRAME", "V_FRAME.bin", "--format", "json", "--fields", "src_stn,dest_stn",
              "-n", "1"],
             b'{"type":"V_FRAME","index":0,"offset":0,"fields":{"src_stn":773,"dest_stn":258}}\n',
             "", 0),
            (["print", "V_SINF", "V_SINF.bin", "--format", "json", "--fields",
              "vtimer,t_sts_array", "-n", "1"],
             None, "", 0),
            (["print", "V_READ", "V_READ.bin", "--format", "json", "--fields", "reserved",
              "-n", "1"],
             b'{"type":"V_READ","index":0,"offset":0,"fields":{"reserved":0},'
             b'"caption":"\xe5\xbf\x9c\xe7\xad\x94\xe3\x83\x95\xe3\x83\xac\xe3\x83\xbc'
             b'\xe3\x83\xa0","record":{"type":"V_FRAME","fields":{"request_id":42,'
             b'"hoc_hec":4660,"a_timer":500,"dummy":0,"dest_stn":258,"src_stn":773,"length":64,'
             b'"control_flag":32768,"header_check_sum":48879,"data_check_sum":65535,'
             b'"frame_type":17,"status":128,"echo":7,"ap_command":2561,"data_word_length":16}}}\n',
             "", 0),
            (["print", "V_ERR", "V_ERR.bin", "--format", "csv", "--fields", "rqid,nope"], b"",
             "qaxdbg: --fields: no field 'nope'; the fields of V_ERR: "
             "error_stn,error_code,fatal,flag,dummy1,rqid\n", 2),
            (["print", "V_ERR", "V_ERR.bin", "--format", "json", "--fields", "rqid,rqid"], b"",
             "qaxdbg: --fields: 'rqid' is given twice; the fields of V_ERR: "
             "error_stn,error_code,fatal,flag,dummy1,rqid\n", 2),
            (["print", "V_ERR", "V_ERR.bin", "--fields", "rqid"], b"",
             "qaxdbg: --fields: only for --format json or csv (the printers write every "
             "field)\n", 2),
            (["print", "V_ERR", "-", "--format", "csv"],
             b"index,input_offset,error_stn,error_code,fatal,flag,dummy1,rqid\r\n", "", 0)]:
        code, out, err = run(argv, b"")
        if want_out is None:
            # The selected fields of the whole JSON line, in the order asked for.
            _, whole, _ = run(argv[:5] + ["-n", "1"])
            obj = json.loads(whole)
            obj["fields"] = {k: obj["fields"][k] for k in ("vtimer", "t_sts_array")}
            want_out = json.dumps(obj, ensure_ascii=False, separators=(",", ":")).encode() + b"\n"
        check((code, out, err) == (want_code, want_out, want_err),
              "%s: exit %d, %r, %r" % (" ".join(argv), code, out[:300], err))


def run_types_layout():
    """types --format json against the structs as the compiler lays them out,
    and each label against the lines print writes."""
    code, out, err = run(["types", "--format", "json"])
    check(code == 0 and err == "", "types --format json: exit %d, %r" % (code, err))
    told = []
    labels = []
    for obj in map(json.loads, out.decode("utf-8").splitlines()):
        t = obj["type"]
        told.append("%s size %d" % (t, obj["size"]))
        for f in obj["fields"]:
            told.append("%s %s %d %d %d %d" % (t, f["key"], f["offset"], f["width"],
                                               f["signed"], f.get("count", 1)))
            labels.append((t, f))
        carried = obj.get("carried")
        if carried:
            for c in carried["types"]:
                told.append("%s carries %s at %d for %s" % (
                    t, c["type"], carried["offset"],
                    " ".join(map(str, c[carried["selected_by"]]))))
        for c in obj.get("cells", []):
            told.append("%s cell %d line %d %s[%d] at %d" % (
                t, c["number"], c["line"], c["key"], c["index"], c["offset"]))
    done = subprocess.run(program(ARGS.types_reference), stdout=subprocess.PIPE, check=True)
    want = done.stdout.decode().replace("\r\n", "\n").splitlines()
    differ = [(a, b) for a, b in zip(told, want) if a != b][:1]
    check(told == want, "types --format json against the structs: %d lines for %d, first "
          "difference %r" % (len(told), len(want), differ))
    # Each label begins its lines in print's text (a grid's are its cells').
    printed = {t: run(["print", t, t + ".bin", "--count", "1"])[1] for t in TYPES}
    for t, f in labels:
        if t == "QAX_V_TDR":
            continue
        label = f["label"] % 0 if "%" in f["label"] else f["label"]
        after = b"-" if f["kind"] == "records" else b" *:"
        check(re.search(b"^" + re.escape(label.encode()) + after, printed[t], re.M) is not None,
              "types: %s's label %r begins no line of print" % (t, f["label"]))
    # One type as a table: the whole text.
    code, out, err = run(["types", "v_read"])
    check((code, out, err) == (0, golden("types_V_READ.out"), ""),
          "types v_read: exit %d, %r, %r" % (code, out, err))
    code, out, err = run(["types", "nope", "--format", "json"])
    check((code, out, err) == (2, b"", "qaxdbg: unknown record type 'nope' ('qaxdbg types' "
                                        "lists them)\n"),
          "types nope: exit %d, %r, %r" % (code, out, err))


# ---------------------------------------------------------------- scan

def one_frame():
    """The lines of the first sample V_FRAME, without the tool's head line."""
    _, frame, _ = run(["print", "V_FRAME", "V_FRAME.bin", "--count", "1"])
    return frame.split(b"\n", 1)[1]


def program_log(dump_length, before_pair=b""):
    """A log of a program: its own lines, a V_FRAME in CRLF, a dump of
    dump_length bytes paged after its first line, a cut frame, a time stamp
    and after it (behind before_pair) the lines both V_DEFSC-like pairs read."""
    frame = one_frame()
    _, dump, _ = run(["dump", "V_ERR.bin", "--length", str(dump_length)])
    first = dump.index(b"\n") + 1
    return (b"start\r\n" + frame.replace(b"\n", b"\r\n") + dump[:first] + PROMPT + b"\r" +
            dump[first:] + frame[:frame.index(b"length")] +
            b"2024/03/15 Fri 09:07:05 sent\n" + before_pair +
            b"bno             : 0x00000007(7)\ntime            : 0x00000009(9)\n"
            b"flag            : 0x00000001(1)\ndummy           : 0x00000002(2)\n")


# A COAUTHINFO as the library prints it (its labels in code page 932).
COAUTHINFO = (
    b"dwAuthnSvc           : 0x0000000A(10) RPC_C_AUTHN_WINNT\n"
    b"dwAuthzSvc           : 0x00000000(0) RPC_C_AUTHZ_NONE\n"
    b"pwszServerPrincName  : 0x00000000(0) NULL\n"
    b"dwAuthnLevel         : 0x00000006(6) RPC_C_AUTHN_LEVEL_PKT_PRIVACY/"
    b"\x83p\x83P\x83b\x83g\x82\xcc\x83v\x83\x89\x83C\x83o\x83V\n"
    b"dwImpersonationLevel : 0x00000003(3) RPC_C_IMP_LEVEL_IMPERSONATE/"
    b"\x8bU\x91\x95\x82\xb7\x82\xe9\n"
    b"pAuthIdentityData    : 00000000(0)\n"
    b"dwCapabilities       : 00000000(0)\n")


def scan_summary(blocks, partial=0, passed=0, name="(standard input)"):
    """The line a scan ends with when a block is partial or lines were passed
    over; nothing otherwise."""
    if not partial and not passed:
        return ""
    return "qaxdbg: %s: %d block%s, %d partial, %d line%s passed over\n" % (
        name, blocks, "" if blocks == 1 else "s", partial, passed, "" if passed == 1 else "s")


def run_scan():
    def runs(t):
        _, text, _ = run(["print", t, t + ".bin"])
        # The "# TYPE N at 0x..." heads are lines of the tool's own: passed over.
        code, back, err = run(["scan", "-", "--type", t, "--binary"], text)
        _, again, _ = run(["print", t, "-"], back)
        # The JSON fields are print's.
        printed = run(["print", t, t + ".bin", "--format", "json"])
        scanned = run(["scan", "-", "--type", t], text)
        return text, code, err, again, printed, scanned

    for t, (text, code, err, again, printed, scanned) in zip(TYPES, parallel(runs, TYPES)):
        records = text.count(b"\n# ") + 1
        check(code == 0 and err == scan_summary(records, 0, records),
              "scan %s --binary: exit %d, %r" % (t, code, err))
        check(again == text, "scan %s: print | scan --binary | print differs:\n%s"
              % (t, again[:1500].decode("latin-1")))
        want = json_lines(printed[1], "print %s --format json (exit %d, %r)"
                          % (t, printed[0], printed[2]))
        got = json_lines(scanned[1], "scan --type %s (exit %d, %r)" % (t, scanned[0], scanned[2]))
        if want is None or got is None:
            continue
        check([o["fields"] for o in got] == [o["fields"] for o in want] and
              [o.get("record") for o in got] == [o.get("record") for o in want],
              "scan %s: JSON fields differ from print's" % t)
        heads = [n + 2 for n, line in enumerate(text.split(b"\n")) if line.startswith(b"# ")]
        check([o["line"] for o in got] == heads,
              "scan %s: first lines %r" % (t, [o["line"] for o in got]))
    # A log of a program: its own lines, CRLF, a paged dump, a cut frame, a
    # time stamp and the two ambiguous pairs.
    log = program_log(20)
    frame = one_frame()
    code, out, err = run(["scan", "--verbose"], log)
    got = [json.loads(line) for line in out.decode("utf-8").splitlines()]
    summary = [(o["line"], o["type"], o.get("also"), o.get("partial"), o.get("broke"))
               for o in got]
    check(summary == [(2, "V_FRAME", None, None, None), (17, "dump", None, None, None),
                      (19, "V_FRAME", None, True, 25), (25, "time", None, None, None),
                      (26, "V_DEFSC", None, None, None),
                      (28, "V_VTC", ["V_VTCREG"], None, None)],
          "scan of a mixed log: %r" % summary)
    check(got[1]["address"] == "00000000" and got[1]["bytes"] == sample("V_ERR.bin")[:20].hex(),
          "scan of a mixed log: the dump %r" % got[1])
    # Byte strings and addresses in lower-case hexadecimal, as xxd -p writes them.
    _, dumped, _ = run(["dump", "--address", "0xABCDEF0A", "-n", "18", "-"], sample("V_ERR.bin"))
    dump_code, dump_out, _ = run(["scan"], dumped)
    check(dump_code == 0 and dump_out == b'{"line":1,"type":"dump","address":"abcdef0a","bytes":"'
          + sample("V_ERR.bin")[:18].hex().encode() + b'"}\n',
          "scan of a dump: %r" % dump_out)
    check(got[2]["fields"] == {"request_id": 42, "hoc_hec": 4660, "a_timer": 500, "dummy": 0,
                               "dest_stn": 258, "src_stn": 773},
          "scan of a mixed log: the fields of the cut frame %r" % got[2]["fields"])
    check(got[3]["layout"] == "date and time" and got[3]["fields"]["wDayOfWeek"] == 5,
          "scan of a mixed log: the time %r" % got[3])
    # The text after the time stamp: the rest of its line, from its column.
    check(code == 1 and err == "qaxdbg: (standard input):1: passed over: start\n"
          "qaxdbg: (standard input):25:24: passed over:  sent\n"
          + scan_summary(6, 1, 2), "scan of a mixed log: exit %d, standard error %r" % (code, err))
    if os.path.exists("/dev/full") and not ARGS.wine:  # write errors: Linux's cases
        for argv in (["scan"], ["scan", "--type", "V_FRAME", "--binary"]):
            with tempfile.TemporaryFile() as feed, open("/dev/full", "wb") as full:
                feed.write(frame * 2000)
                feed.seek(0)
                done = subprocess.run([ARGS.qaxdbg] + argv, stdin=feed, stdout=full,
                                      stderr=subprocess.PIPE, timeout=120)
            check(done.returncode == 2 and done.stderr == b"qaxdbg: write error: No space left "
                  b"on device\n", "qaxdbg %s on /dev/full: exit %d, %r"
                  % (" ".join(argv), done.returncode, done.stderr))
    code, _, err = run(["scan", "--type", "V_FRAME", "--binary"], log)
    check(code == 1 and err == "qaxdbg: (standard input):19: V_FRAME cut short: line 25 does "
          "not go on with it\n" + scan_summary(2, 1, 2),
          "scan --binary of a cut frame: exit %d, %r" % (code, err))
    # A line passed over is listed with its control characters and the bytes
    # that make no UTF-8 character escaped, the rest as it is; so are the
    # control characters of a file's name.
    shown = [(b"a\0b", "a\\x00b"), (b"\x1b]0;title\x07\x1b[31mred", "\\x1b]0;title\\x07\\x1b[31mred"),
             (b"\xff\x83p \xe3\x81", "\\xff\\x83p \\xe3\\x81"), (b"c1 \xc2\x9b2J", "c1 \\xc2\\x9b2J"),
             ("受信\tフレーム\x7f".encode(), "受信\tフレーム\\x7f"), (b"x\ry", "x\\x0dy")]
    code, out, err = run(["scan", "--verbose"], b"".join(line + b"\n" for line, _ in shown))
    want = "".join("qaxdbg: (standard input):%d: passed over: %s\n" % (n, text)
                   for n, (_, text) in enumerate(shown, 1))
    check(code == 1 and out == b"" and err == want + "qaxdbg: (standard input): no block found "
          "(it looks like binary data)\n", "scan --verbose of lines with control characters: exit %d, %r" % (code, err))
    if not ARGS.wine:
        code, out, err = run(["scan", "no\x1b[2Jsuch.log"])
        check((code, out, err) == (2, b"", "qaxdbg: no\\x1b[2Jsuch.log: No such file or directory\n"),
              "scan of a missing file whose name holds ESC: exit %d, %r" % (code, err))
    # A V_WRTSC cut after three lines: its first line is a whole V_DEFRSC,
    # but the cut V_WRTSC explains more lines and is the block.
    wrtsc = (b"bno             : 0x00000005(5)\noffset          : 0x0000002A(42)\n"
             b"wsize           : 0x0000004F(79)\n")
    for argv, want_out, want_err in [
            (["--type", "V_WRTSC"], b'{"line":1,"type":"V_WRTSC","fields":{"bno":5,"offset":42,'
             b'"wsize":79},"partial":true,"broke":4}\n', scan_summary(1, 1)),
            (["--type", "V_WRTSC", "--binary"], b"", "qaxdbg: (standard input):1: V_WRTSC cut "
             "short: line 4 does not go on with it\n" + scan_summary(1, 1)),
            (["--type", "V_DEFRSC", "--binary"], b"",
             "qaxdbg: (standard input): no block found\n")]:
        code, out, err = run(["scan"] + argv, wrtsc)
        check(code == 1 and out == want_out and err == want_err,
              "scan %s of a cut V_WRTSC: exit %d, %r, %r" % (" ".join(argv), code, out, err))

    # Damaged logs: every line of a block is read back whole or reported (a
    # partial block, exit 1); nothing is invented. Whole JSON lines compared.
    def record(t, count=1):
        return run(["print", t, t + ".bin", "--count", str(count)])[1].split(b"\n", 1)[1]

    def without_heads(text):
        return b"".join(line for line in text.splitlines(True) if not line.startswith(b"# "))

    vtime, rdrsc, sinf = record("V_TIME"), record("V_RDRSC"), record("V_SINF")
    wrtsc, vtc = without_heads(run(["print", "V_WRTSC", "V_WRTSC.bin"])[1]), record("V_VTC")
    dump = run(["dump", "V_ERR.bin"])[1]
    err_bytes = sample("V_ERR.bin").hex().encode()
    long_dump = run(["dump", "-n", "64", "V_SINF.bin"])[1]
    sinf_bytes = sample("V_SINF.bin")[:64].hex().encode()
    vtimers = without_heads(run(["print", "VTIMER", "VTIMER.bin"])[1])
    vread, defsc = record("V_READ"), record("V_DEFSC")
    sinf_lines = sinf.splitlines(True)
    # The whole V_SINF's JSON up to its vtimer array, which holds 3 records.
    sinf_json = run(["scan"], sinf)[1]
    sinf_to_vtimer = sinf_json[:sinf_json.index(b'"vtimer":[') + len(b'"vtimer":[')]
    vtimer_at = sinf_lines.index(b"vtimer[01]-------------------------\n")
    sinf_csv_head, sinf_csv = run(["scan", "--type", "V_SINF", "--format", "csv"],
                                  sinf)[1].split(b"\r\n")[:2]
    # The whole V_SINF's CSV line, but the cells from vtimer[1].t_rsp on empty.
    columns = sinf_csv_head.split(b",")
    cells = sinf_csv.split(b",")
    cut_at = columns.index(b"vtimer[1].t_rsp")
    cut_sinf_csv = b",".join(cells[:cut_at] + [b""] * (len(cells) - cut_at - 1) + [b"true"])
    headless_coauthinfo = (
        b'{"line":2,"type":"COAUTHINFO","fields":{"dwAuthzSvc":0,"pwszServerPrincName":"00000000",'
        b'"dwAuthnLevel":6,"dwImpersonationLevel":3,"pAuthIdentityData":"00000000",'
        b'"dwCapabilities":0},'
        b'"principal_name":null,"partial":true,"broke":2,"headless":true,"first_line":1}\n')
    first, rest = vtime.split(b"\n", 1)
    vtime_json = b'{"line":1,"type":"V_TIME","fields":{"sec":5,"msec":42,"master_stn":79}}\n'
    headless_vtime = (b'{"line":2,"type":"V_TIME","fields":{"msec":42,"master_stn":79},'
                      b'"partial":true,"broke":2,"headless":true,"first_line":1}\n')
    vtime_at = lambda n: vtime_json.replace(b'"line":1', b'"line":%d' % n)

    # A time has no line end: what the program prints next stands on its line.
    def printed_time(*argv):
        code, out, err = run(["time"] + list(argv))
        check(code == 0 and out.endswith(b"\n") and err == "", "time %s: %r" % (argv, out))
        return out[:-1]

    def time_json(second):
        return (b'{"line":1,"type":"time","layout":"date and time","fields":{"wYear":2024,'
                b'"wMonth":3,"wDayOfWeek":5,"wDay":15,"wHour":9,"wMinute":7,"wSecond":%d}}\n'
                % second)

    def dump_json(address):
        return (b'{"line":1,"type":"dump","address":"' + address + b'","bytes":"' + err_bytes
                + b'"}\n')

    at_05, at_45 = printed_time("2024-03-15T09:07:05"), printed_time("2024-03-15T09:07:45")
    of_day = printed_time("--time", "09:07:45.619")
    of_day_json = (b'{"line":1,"type":"time","layout":"time","fields":{"wHour":9,"wMinute":7,'
                   b'"wSecond":45,"wMilliseconds":619}}\n')
    # A one-line record damaged, then a whole record: the label before its
    # first number is V_DEFRSC's, V_DEFSC's and V_WRTSC's.
    defrsc = record("V_DEFRSC").rstrip(b"\n")
    broken_defrsc = (b'{"line":1,"type":"V_DEFRSC","fields":{},"also":["V_DEFSC","V_WRTSC"],'
                     b'"partial":true,"broke":1}\n')
    label_rows = [("V_DEFRSC's line " + what + ", then a V_TIME", line + b"\n" + vtime, [],
                   broken_defrsc + vtime_at(2), scan_summary(2, 1), 1)
                  for what, line in [("with a space after it", defrsc + b" "),
                                     ("without its ')'", defrsc[:-1]),
                                     ("twice on one line", defrsc + defrsc),
                                     ("cut", defrsc[:defrsc.index(b"x") + 3])]]
    for what, log, argv, want_out, want_err, want_code in [
            ("a UTF-8 byte-order mark before the log", b"\xef\xbb\xbf" + vtime, [], vtime_json,
             "", 0),
            ("a space before a record's first line", b" " + vtime, [], headless_vtime,
             scan_summary(1, 1, 1), 1),
            # Its first line begins as V_TIME's and V_VTIME's do: broken there.
            ("a space after it", first + b" \n" + rest, [],
             b'{"line":1,"type":"V_TIME","fields":{},"also":["V_VTIME"],"partial":true,'
             b'"broke":1}\n' + headless_vtime, scan_summary(2, 2), 1),
            ("a space after a time on a record's first line",
             b"2024/03/15 Fri 09:07:05 " + vtime, ["--verbose"], time_json(5) + headless_vtime,
             "qaxdbg: (standard input):1:24: passed over:  " + first.decode() + "\n"
             + scan_summary(2, 1, 1), 1),
            ("a date and time, then a dump at 00000000", at_05 + dump, [],
             time_json(5) + dump_json(b"00000000"), "", 0),
            ("a date and time, then a dump: the time's bytes", at_05 + dump,
             ["--type", "time", "--binary"], struct.pack("<8H", 2024, 3, 5, 15, 9, 7, 5, 0), "", 0),
            ("a date and time, then a dump at 1A000000", at_45 + dump.replace(b"000000", b"1A0000"),
             [], time_json(45) + dump_json(b"1a000000"), "", 0),
            ("a time of day, then a dump at 14A00000", of_day + dump.replace(b"000000", b"14A000"),
             [], of_day_json + dump_json(b"14a00000"), "", 0),
            ("a date and time, then a time of day", at_45 + of_day + b"\n", [],
             time_json(45) + of_day_json, "", 0),
            ("a date and time, then a record", at_05 + vtime, [],
             time_json(5) + vtime_json, "", 0),
            ("a time of day, then text", of_day + b" polling\n" + vtime, ["--verbose"],
             of_day_json + vtime_at(2),
             "qaxdbg: (standard input):1:13: passed over:  polling\n" + scan_summary(2, 0, 1), 0),
            ("a program's line that begins with a clock", b"12:00:01 app: polling\n" + vtime,
             ["--verbose"], vtime_at(2),
             "qaxdbg: (standard input):1: passed over: 12:00:01 app: polling\n"
             + scan_summary(1, 0, 1), 0),
            *label_rows,
            ("V_DEFRSC's line with a space after it, asked for as V_WRTSC",
             defrsc + b" \n" + vtime, ["--type", "V_WRTSC"],
             b'{"line":1,"type":"V_WRTSC","fields":{},"also":["V_DEFRSC","V_DEFSC"],'
             b'"partial":true,"broke":1}\n', scan_summary(1, 1), 1),
            ("a V_TIME's first line cut between two", vtime + first[:22] + b"\n" + vtime, [],
             vtime_json + b'{"line":4,"type":"V_TIME","fields":{},"also":["V_VTIME"],'
             b'"partial":true,"broke":4}\n' + vtime_at(5), scan_summary(3, 1), 1),
            ("a byte-order mark inside the log", vtime + b"\xef\xbb\xbf" + vtime, [],
             vtime_json + headless_vtime.replace(b'"line":2', b'"line":5').replace(
                 b'"broke":2', b'"broke":5'), scan_summary(2, 1, 1), 1),
            ("V_RDRSC with a damaged first line: no whole V_DEFRSC", b"x" + rdrsc,
             ["--type", "V_DEFRSC", "--binary"], b"",
             "qaxdbg: (standard input): no block found\n", 1),
            ("V_WRTSC records hold no V_DEFRSC", wrtsc, ["--type", "V_DEFRSC", "--binary"], b"",
             "qaxdbg: (standard input): no block found\n", 1),
            ("V_SINF with a damaged head holds no VTIMER", b" " + sinf,
             ["--type", "VTIMER", "--binary"], b"", "qaxdbg: (standard input): no block found\n",
             1),
            ("VTIMER records printed on their own stay whole", vtimers,
             ["--type", "VTIMER", "--binary"], sample("VTIMER.bin"), "", 0),
            ("V_VTC reads as V_VTCREG too", vtc, [],
             b'{"line":1,"type":"V_VTC","fields":{"flag":5,"dummy":42},"also":["V_VTCREG"]}\n',
             "", 0),
            ("asked for as V_VTCREG, the other is V_VTC", vtc, ["--type", "V_VTCREG"],
             b'{"line":1,"type":"V_VTCREG","fields":{"flag":5,"dummy":42},"also":["V_VTC"]}\n',
             "", 0),
            ("a dump line with a damaged character", dump.replace(b"FFFF FFFF FFFF", b"FFFF FGFF FFFF", 1),
             [],
             b'{"line":1,"type":"dump","address":"00000000",'
             b'"bytes":"05002a004f00000074009900be000000","partial":true,"broke":2}\n'
             b'{"line":3,"type":"dump","address":"00000020",'
             b'"bytes":"00800080000000800080008000000080"}\n', scan_summary(2, 1), 1),
            # A line missing cannot be told from two dumps printed back to back.
            ("a dump line missing", dump[:dump.index(b"\n") + 1] + dump[dump.index(b"00000020"):],
             [],
             b'{"line":1,"type":"dump","address":"00000000",'
             b'"bytes":"05002a004f00000074009900be000000"}\n'
             b'{"line":2,"type":"dump","address":"00000020",'
             b'"bytes":"00800080000000800080008000000080"}\n', "", 0),
            ("two dumps back to back", dump + dump.replace(b"000000", b"ABCD00"), [],
             b'{"line":1,"type":"dump","address":"00000000","bytes":"' + err_bytes + b'"}\n'
             b'{"line":4,"type":"dump","address":"abcd0000","bytes":"' + err_bytes + b'"}\n',
             "", 0),
            ("a dump line damaged in its address", dump.replace(b"00000010", b"0000001G", 1), [],
             b'{"line":1,"type":"dump","address":"00000000",'
             b'"bytes":"05002a004f00000074009900be000000","partial":true,"broke":2}\n'
             b'{"line":3,"type":"dump","address":"00000020",'
             b'"bytes":"00800080000000800080008000000080"}\n', scan_summary(2, 1), 1),
            ("two damaged lines filling the gap in a dump's addresses",
             long_dump.replace(b"00000010", b"x0000010", 1).replace(b"00000020 ", b"", 1), [],
             b'{"line":1,"type":"dump","address":"00000000","bytes":"' + sinf_bytes[:32]
             + b'","partial":true,"broke":2}\n'
             b'{"line":4,"type":"dump","address":"00000030","bytes":"' + sinf_bytes[96:] + b'"}\n',
             scan_summary(2, 1), 1),
            ("a line of the program between two dump lines",
             dump[:dump.index(b"\n") + 1] + b"sent\n" + dump[dump.index(b"\n") + 1:], [],
             b'{"line":1,"type":"dump","address":"00000000",'
             b'"bytes":"05002a004f00000074009900be000000"}\n'
             b'{"line":3,"type":"dump","address":"00000010","bytes":"' + err_bytes[32:] + b'"}\n',
             scan_summary(2, 0, 1), 0),
            ("a COAUTHINFO with a space before its first line", b" " + COAUTHINFO, [],
             headless_coauthinfo, scan_summary(1, 1, 1), 1),
            ("a COAUTHINFO whose first label is damaged",
             COAUTHINFO.replace(b"dwAuthnSvc ", b"dwAuthnSvx "), [], headless_coauthinfo,
             scan_summary(1, 1, 1), 1),
            ("a COAUTHINFO with a damaged label inside",
             COAUTHINFO.replace(b"dwAuthnLevel ", b"dwAuthnLevl "), [],
             b'{"line":1,"type":"COAUTHINFO","fields":{"dwAuthnSvc":10,"dwAuthzSvc":0,'
             b'"pwszServerPrincName":"00000000"},"principal_name":null,"partial":true,"broke":4}\n'
             b'{"line":5,"type":"COAUTHINFO","fields":{"dwImpersonationLevel":3,'
             b'"pAuthIdentityData":"00000000","dwCapabilities":0},"partial":true,"broke":5,'
             b'"headless":true,"first_line":4}\n', scan_summary(2, 2, 1), 1),
            ("a V_SINF cut inside an array keeps the elements read", b"".join(sinf_lines[:24]),
             [],
             b'{"line":1,"type":"V_SINF","fields":{"flag":5,"v_mode":42,"t_helthy":79,'
             b'"r_send":116,"r_busy":153,"d_token":190,"th_tkn":227,"tw_tknb":264,"tw_tkn":301,'
             b'"t_resp":338,"t_madr":375,"t_rcv":412,"t_sts":449,"t_sts_array":[486,523],'
             b'"r_scan0":[560,597],"r_scan1":[634,671],"r_scanbuf0":[708,745,782,819,856]},'
             b'"partial":true,"broke":25}\n', scan_summary(1, 1), 1),
            ("a V_SINF cut at an array's first element leaves it out",
             b"".join(sinf_lines[:19]), [],
             b'{"line":1,"type":"V_SINF","fields":{"flag":5,"v_mode":42,"t_helthy":79,'
             b'"r_send":116,"r_busy":153,"d_token":190,"th_tkn":227,"tw_tknb":264,"tw_tkn":301,'
             b'"t_resp":338,"t_madr":375,"t_rcv":412,"t_sts":449,"t_sts_array":[486,523],'
             b'"r_scan0":[560,597],"r_scan1":[634,671]},"partial":true,"broke":20}\n',
             scan_summary(1, 1), 1),
            ("a V_SINF cut inside a vtimer record keeps the rows read of it",
             b"".join(sinf_lines[:vtimer_at + 2]), [],
             sinf_to_vtimer + b'{"t_ack":629,"t_rsp":666},{"t_ack":703}]},'
             b'"partial":true,"broke":%d}\n' % (vtimer_at + 3), scan_summary(1, 1), 1),
            ("a V_SINF cut after a vtimer record's head", b"".join(sinf_lines[:vtimer_at + 1]),
             [],
             sinf_to_vtimer + b'{"t_ack":629,"t_rsp":666},{}]},'
             b'"partial":true,"broke":%d}\n' % (vtimer_at + 2), scan_summary(1, 1), 1),
            ("the same as CSV: the cells not read are empty",
             b"".join(sinf_lines[:vtimer_at + 2]), ["--type", "V_SINF", "--format", "csv"],
             sinf_csv_head + b"\r\n" + cut_sinf_csv + b"\r\n", scan_summary(1, 1), 1),
            # The lines before t_sts[1] missing: t_sts[1] cannot stand as
            # element 0, and no element 0 is made up.
            ("a headless V_SINF beginning at t_sts[1]", b"".join(sinf_lines[14:19]), [],
             b'{"line":1,"type":"V_SINF","fields":{"r_scan0":[560,597],"r_scan1":[634,671]},'
             b'"partial":true,"broke":6,"headless":true,"first_line":14}\n',
             scan_summary(1, 1), 1),
            ("a headless V_SINF from an array's first element, cut inside another",
             b"".join(sinf_lines[15:24]), [],
             b'{"line":1,"type":"V_SINF","fields":{"r_scan0":[560,597],"r_scan1":[634,671],'
             b'"r_scanbuf0":[708,745,782,819,856]},"partial":true,"broke":10,"headless":true,'
             b'"first_line":15}\n', scan_summary(1, 1), 1),
            ("a V_READ cut after its Data Type line", vread.split(b"\n", 1)[0] + b"\n", [],
             b'{"line":1,"type":"V_READ","fields":{"data_type":1},"partial":true,"broke":2}\n',
             scan_summary(1, 1), 1),
            ("a V_READ cut after its caption line", b"".join(vread.splitlines(True)[:2]), [],
             b'{"line":1,"type":"V_READ","fields":{"data_type":1},'
             b'"caption":"\xe5\xbf\x9c\xe7\xad\x94\xe3\x83\x95\xe3\x83\xac\xe3\x83\xbc'
             b'\xe3\x83\xa0","partial":true,"broke":3}\n', scan_summary(1, 1), 1),
            # No Data Type line, no caption: the unknown type's caption was
            # never in the log. The caption line itself is a foreign line
            # then, and the frame after the head is a whole V_FRAME.
            ("a V_READ without its first lines", b"".join(vread.splitlines(True)[2:18]), [],
             b'{"line":1,"type":"V_READ","fields":{"reserved":0},"partial":true,"broke":1,'
             b'"headless":true,"first_line":2}\n'
             b'{"line":2,"type":"V_FRAME","fields":{"request_id":42,"hoc_hec":4660,'
             b'"a_timer":500,"dummy":0,"dest_stn":258,"src_stn":773,"length":64,'
             b'"control_flag":32768,"header_check_sum":48879,"data_check_sum":65535,'
             b'"frame_type":17,"status":128,"echo":7,"ap_command":2561,"data_word_length":16}}\n',
             scan_summary(2, 1), 1),
            ("a V_RDRSC cut where a whole V_DEFSC begins inside it",
             rdrsc.split(b"\n", 1)[0] + b"\n" + defsc, [],
             b'{"line":1,"type":"V_RDRSC","fields":{"stn":5},"partial":true,"broke":2}\n'
             b'{"line":2,"type":"V_DEFSC","fields":{"bno":5,"time":42}}\n',
             scan_summary(2, 1), 1),
            ("a COAUTHINFO whose first line is damaged",
             COAUTHINFO.replace(b"0x0000000A(10)", b"0x0000000A(11)"), [],
             b'{"line":1,"type":"COAUTHINFO","fields":{},"partial":true,"broke":1}\n'
             + headless_coauthinfo, scan_summary(2, 2), 1),
            # The principal name's line not read: no "principal_name":null,
            # which would say the pointer was NULL.
            ("a COAUTHINFO cut before its principal name",
             b"".join(COAUTHINFO.splitlines(True)[:2]), [],
             b'{"line":1,"type":"COAUTHINFO","fields":{"dwAuthnSvc":10,"dwAuthzSvc":0},'
             b'"partial":true,"broke":3}\n', scan_summary(1, 1), 1),
            ("a COAUTHINFO cut after its principal name",
             b"".join(COAUTHINFO.splitlines(True)[:3]).replace(
                 b"0x00000000(0) NULL", b'0x0012F4A0(1242272) "host/srv"'), [],
             b'{"line":1,"type":"COAUTHINFO","fields":{"dwAuthnSvc":10,"dwAuthzSvc":0,'
             b'"pwszServerPrincName":"0012f4a0"},"principal_name":"host/srv","partial":true,'
             b'"broke":4}\n', scan_summary(1, 1), 1),
            ("a dump whose first line is damaged, after another dump",
             dump + b"sent\n" + long_dump[long_dump.index(b"00000020"):].replace(
                 b"3002 0000", b"3G02 0000", 1), [],
             b'{"line":1,"type":"dump","address":"00000000","bytes":"' + err_bytes + b'"}\n'
             b'{"line":5,"type":"dump","address":"00000020","bytes":"","partial":true,'
             b'"broke":5}\n'
             b'{"line":6,"type":"dump","address":"00000030","bytes":"' + sinf_bytes[96:]
             + b'"}\n', scan_summary(3, 1, 1), 1),
            ("nothing found", b"hello\n", [], b"", "qaxdbg: (standard input): no block found\n",
             1),
            ("no block of the type asked for", vtime, ["--type", "V_FRAME"], b"",
             "qaxdbg: (standard input): no block found\n", 1)]:
        code, out, err = run(["scan"] + argv, log)
        check((code, out, err) == (want_code, want_out, want_err),
              "scan %s of %s: exit %d, %r, %r" % (" ".join(argv), what, code, out, err))
    run_scan_no_block_hints()
    run_scan_several_logs()
    run_scan_wide_pointers()
    run_scan_csv()
    run_scan_near_misses()
    run_scan_edited_logs()
    run_scan_prefixes()
    run_print_hex_prefixes()
    run_scan_interleaved()


def interleaved_record_lines(t, n=0):
    """The lines of sample record n of type t, without its head."""
    return run(["print", t, t + ".bin"])[1].split(b"# ")[n + 1].split(b"\n", 1)[1].splitlines(True)


def line_by_line(a, b):
    """Lines a and b in turn, as two threads printing at once write them."""
    out = []
    for i in range(max(len(a), len(b))):
        out += a[i:i + 1] + b[i:i + 1]
    return b"".join(out)


def interleaved_logs():
    """Logs whose records' lines interleave, as threads printing at once
    without a lock write them: (name, log)."""
    vtime, vvtime = interleaved_record_lines("V_TIME"), interleaved_record_lines("V_VTIME")
    err, err2 = interleaved_record_lines("V_ERR"), interleaved_record_lines("V_ERR", 2)
    err1 = interleaved_record_lines("V_ERR", 1)
    dump = run(["dump", "V_ERR.bin"])[1].splitlines(True)
    return [
        ("a program's line inside a record", b"".join(vtime[:2]) + b"hello\n" + vtime[2]),
        ("two kinds, line by line", line_by_line(err, vtime)),
        ("two records of one type, the second's head first",
         b"".join(err2[:2] + err[:2] + err2[2:] + err[2:])),
        ("two records of one type, line by line", line_by_line(err, err2)),
        # The first record waits for its lines past the third's head: the
        # third, read on past a line, could have the first's lines.
        ("three records of one type, the third's head among the first's lines",
         err2[0] + err[0] + b"".join(err[1:5]) + err1[0] + err[5] + b"".join(err2[1:] + err1[1:])),
        ("V_VTIME and V_TIME, sec and msec shared",
         vvtime[0] + vtime[0] + vvtime[1] + b"".join(vtime[1:] + vvtime[2:])),
        ("1024 lines between two of a record's lines, then 1025",
         b"".join(vtime[:2]) + b"x\n" * 1024 + vtime[2] + b"".join(vtime[:2]) + b"x\n" * 1025 +
         vtime[2]),
        ("a dump line torn by a record's lines", dump[0][:30] + b"".join(vtime) + dump[0][30:] +
         dump[1]),
        ("a COAUTHINFO line torn by a record's lines",
         COAUTHINFO[:70] + b"".join(vtime) + COAUTHINFO[70:]),
    ]


def run_scan_interleaved():
    """Records whose lines other output or other records' lines interleave:
    each read past the lines that are not its own (last_line, skipped),
    complete where no other block could have had its lines; where one could
    (records of one type printed at once), partial and ambiguous, never a
    record made of two. Whole JSON lines compared."""
    want = {
        "a program's line inside a record":
            (0, b'{"line":1,"type":"V_TIME","fields":{"sec":5,"msec":42,"master_stn":79},'
             b'"last_line":4,"skipped":1}\n', scan_summary(1, 0, 1)),
        "two kinds, line by line":
            (0, b'{"line":1,"type":"V_ERR","fields":{"error_stn":5,"error_code":42,"fatal":79,'
             b'"flag":116,"dummy1":153,"rqid":190},"last_line":9,"skipped":3}\n'
             b'{"line":2,"type":"V_TIME","fields":{"sec":5,"msec":42,"master_stn":79},'
             b'"last_line":6,"skipped":2}\n', ""),
        "two records of one type, the second's head first":
            (1, b'{"line":1,"type":"V_ERR","fields":{"error_stn":32768,"error_code":32768},'
             b'"partial":true,"broke":9,"ambiguous":true}\n'
             b'{"line":3,"type":"V_ERR","fields":{"error_stn":5,"error_code":42},"partial":true,'
             b'"broke":5,"ambiguous":true}\n'
             b'{"line":5,"type":"V_ERR","fields":{"fatal":-2147483648,"flag":32768,'
             b'"dummy1":32768,"rqid":-2147483648},"partial":true,"broke":5,"ambiguous":true,'
             b'"headless":true,"first_line":2}\n'
             b'{"line":9,"type":"V_ERR","fields":{"fatal":79,"flag":116,"dummy1":153,"rqid":190},'
             b'"partial":true,"broke":9,"ambiguous":true,"headless":true,"first_line":2}\n',
             scan_summary(4, 4)),
        "two records of one type, line by line":
            (1, b'{"line":1,"type":"V_ERR","fields":{"error_stn":5},"partial":true,"broke":3,'
             b'"ambiguous":true}\n'
             b'{"line":2,"type":"V_ERR","fields":{"error_stn":32768},"partial":true,"broke":3,'
             b'"ambiguous":true}\n'
             b'{"line":3,"type":"V_ERR","fields":{"error_code":42},"partial":true,"broke":4,'
             b'"ambiguous":true,"headless":true,"first_line":1}\n'
             b'{"line":4,"type":"V_ERR","fields":{"error_code":32768,"fatal":79},"partial":true,'
             b'"broke":6,"ambiguous":true,"headless":true,"first_line":1}\n'
             b'{"line":6,"type":"V_ERR","fields":{"fatal":-2147483648,"flag":116},"partial":true,'
             b'"broke":8,"ambiguous":true,"headless":true,"first_line":2}\n'
             b'{"line":8,"type":"V_ERR","fields":{"flag":32768,"dummy1":153},"partial":true,'
             b'"broke":10,"ambiguous":true,"headless":true,"first_line":3}\n'
             b'{"line":10,"type":"V_ERR","fields":{"dummy1":32768,"rqid":190},"partial":true,'
             b'"broke":10,"ambiguous":true,"headless":true,"first_line":4}\n'
             b'{"line":12,"type":"V_ERR","fields":{"rqid":-2147483648},"partial":true,'
             b'"broke":12,"headless":true,"first_line":5}\n', scan_summary(8, 8)),
        "three records of one type, the third's head among the first's lines":
            (1, b'{"line":1,"type":"V_ERR","fields":{"error_stn":32768},"partial":true,"broke":3,'
             b'"ambiguous":true}\n'
             b'{"line":2,"type":"V_ERR","fields":{"error_stn":5},"partial":true,"broke":3,'
             b'"ambiguous":true}\n'
             b'{"line":3,"type":"V_ERR","fields":{"error_code":42,"fatal":79,"flag":116,'
             b'"dummy1":153},"partial":true,"broke":7,"ambiguous":true,"headless":true,'
             b'"first_line":1}\n'
             b'{"line":7,"type":"V_ERR","fields":{"error_stn":65535},"partial":true,"broke":9,'
             b'"ambiguous":true}\n'
             b'{"line":8,"type":"V_ERR","fields":{"rqid":190},"partial":true,"broke":8,'
             b'"headless":true,"first_line":5}\n'
             b'{"line":9,"type":"V_ERR","fields":{"error_code":32768,"fatal":-2147483648,'
             b'"flag":32768,"dummy1":32768,"rqid":-2147483648},"partial":true,"broke":9,'
             b'"ambiguous":true,"headless":true,"first_line":1}\n'
             b'{"line":14,"type":"V_ERR","fields":{"error_code":65535,"fatal":-1,"flag":65535,'
             b'"dummy1":65535,"rqid":-1},"partial":true,"broke":14,"ambiguous":true,'
             b'"headless":true,"first_line":1}\n', scan_summary(7, 7)),
        "V_VTIME and V_TIME, sec and msec shared":
            (1, b'{"line":1,"type":"V_TIME","fields":{"sec":5},"partial":true,"broke":3,'
             b'"ambiguous":true}\n'
             b'{"line":2,"type":"V_TIME","fields":{"sec":5},"partial":true,"broke":3,'
             b'"ambiguous":true}\n'
             b'{"line":3,"type":"V_TIME","fields":{"msec":42},"partial":true,"broke":4,'
             b'"ambiguous":true,"headless":true,"first_line":1}\n'
             b'{"line":4,"type":"V_TIME","fields":{"msec":42,"master_stn":79},"partial":true,'
             b'"broke":4,"ambiguous":true,"headless":true,"first_line":1}\n'
             b'{"line":6,"type":"V_VTIME","fields":{"rsv":79,"npoint":116,"flag":153,'
             b'"master_stn":190,"source_stn":227},"partial":true,"broke":6,"headless":true,'
             b'"first_line":2}\n', scan_summary(5, 5)),
        "1024 lines between two of a record's lines, then 1025":
            (1, b'{"line":1,"type":"V_TIME","fields":{"sec":5,"msec":42,"master_stn":79},'
             b'"last_line":1027,"skipped":1024}\n'
             b'{"line":1028,"type":"V_TIME","fields":{"sec":5,"msec":42},"partial":true,'
             b'"broke":1030}\n'
             b'{"line":2055,"type":"V_TIME","fields":{"master_stn":79},"partial":true,'
             b'"broke":2055,"headless":true,"first_line":2}\n', scan_summary(3, 2, 2049)),
        "a dump line torn by a record's lines":
            (1, b'{"line":1,"type":"dump","address":"00000000","bytes":"","partial":true,'
             b'"broke":1}\n'
             b'{"line":2,"type":"V_TIME","fields":{"msec":42,"master_stn":79},"partial":true,'
             b'"broke":2,"headless":true,"first_line":1}\n'
             b'{"line":5,"type":"dump","address":"00000010",'
             b'"bytes":"ffffffffffffffffffffffffffffffff"}\n', scan_summary(3, 2, 1)),
        "a COAUTHINFO line torn by a record's lines":
            (1, b'{"line":1,"type":"COAUTHINFO","fields":{"dwAuthnSvc":10},"partial":true,'
             b'"broke":2}\n'
             b'{"line":3,"type":"V_TIME","fields":{"msec":42,"master_stn":79},"partial":true,'
             b'"broke":3,"headless":true,"first_line":1}\n'
             b'{"line":6,"type":"COAUTHINFO","fields":{"pwszServerPrincName":"00000000",'
             b'"dwAuthnLevel":6,"dwImpersonationLevel":3,"pAuthIdentityData":"00000000",'
             b'"dwCapabilities":0},"principal_name":null,"partial":true,"broke":6,'
             b'"headless":true,"first_line":2}\n', scan_summary(3, 3, 2)),
    }
    for name, log in interleaved_logs():
        got = run(["scan", "-"], log)
        check(got == want[name], "scan of %s: exit %d, %r, %r" % ((name,) + got))
    # What --binary says of an ambiguous block.
    log = dict(interleaved_logs())["two records of one type, the second's head first"]
    code, out, err = run(["scan", "-", "--type", "V_ERR", "--binary"], log)
    check((code, out) == (1, b"") and err.startswith(
        "qaxdbg: (standard input):1: V_ERR cut short: line 9 could be another block's\n"),
        "scan --binary of two V_ERR at once: exit %d, %r, %r" % (code, out, err))
    run_unlocked_threads()


def unlocked_threads_log(kinds, threads, records, locked=False):
    """What unlocked_threads printed, and its exit status."""
    done = subprocess.run(program(ARGS.unlocked_threads) + [kinds, str(threads), str(records)] +
                          (["locked"] if locked else []), stdout=subprocess.PIPE, timeout=300)
    return done.returncode, done.stdout


def run_unlocked_threads():
    """Threads printing through the library at once, without a lock: of
    three kinds, scan reads every record back complete, the records the
    same calls with the stream's lock give; of one type, never a complete
    block that two records made (its values would be two threads')."""
    def complete(log):
        code, out, err = run(["scan", "-"], log)
        found = [json.loads(line) for line in out.splitlines()]
        return code, err, sorted(json.dumps([b["type"], b["fields"]], sort_keys=True)
                                 for b in found if "partial" not in b)

    locked = unlocked_threads_log("kinds", 3, 2000, locked=True)
    unlocked = unlocked_threads_log("kinds", 3, 2000)
    want, got = complete(locked[1]), complete(unlocked[1])
    check(locked[0] == 0 and unlocked[0] == 0 and want[:2] == (0, "") and len(want[2]) == 6000
          and got == want, "unlocked threads of three kinds: program exit %d, scan exit %d, %r, "
          "%d blocks complete (%d with the lock)"
          % (unlocked[0], got[0], got[1], len(got[2]), len(want[2])))
    code, log = unlocked_threads_log("same", 4, 2000)
    scan_code, err, blocks = complete(log)
    mixed = [b for b in blocks for fields in [json.loads(b)[1]]
             if fields["error_stn"] != fields["rqid"] // 100000 or fields["rqid"] % 100000 >= 2000]
    check(code == 0 and scan_code in (0, 1) and not mixed and len(set(blocks)) == len(blocks),
          "unlocked threads of one type: program exit %d, scan exit %d, %r; blocks of two "
          "records: %r" % (code, scan_code, err[:300], mixed[:3]))


# Loggers' prefixes as they write them: syslog pads the day with a space,
# journalctl with a zero; journalctl -o short-iso with each zone form.
PREFIXES = [
    ("syslog", b"Jan  4 14:00:00 host prog[123]: "),
    ("syslog", b"Jan 04 14:00:00 host prog[123]: "),
    ("syslog", b"Dec 31 23:59:60 my-host.example kernel: "),
    ("iso", b"2027-01-04T14:00:00+0100 host prog[123]: "),
    ("iso", b"2027-01-04T14:00:00.123456+01:00 host prog[123]: "),
    ("iso", b"2027-01-04T14:00:00.5Z host prog[123]: "),
    ("iso", b"2027-01-04T14:00:00,250-05:00 host prog: "),
    ("iso", b"2027-01-04T14:00:00 host prog[9]: "),
    ("regex:<[0-9]+>[[:alpha:]]+(\\[[0-9]+\\])?: ", b"<13>app[42]: "),
]


def prefixed(prefix, log):
    """log with prefix before every line (lines end at LF: a CR inside is the line's)."""
    return b"".join(prefix + line for line in re.findall(b"[^\n]*\n|[^\n]+$", log))


def prefixed_json(out, prefix):
    """scan's JSON lines of an unprefixed log as the prefixed one gives them."""
    key = b',"prefix":' + json.dumps(prefix.decode("utf-8")).encode() + b"}\n"
    return b"".join(line[:-1] + key for line in out.split(b"\n")[:-1])


def prefixed_logs():
    """Logs the tool printed, every type, dumps, times and damage, behind
    loggers' prefixes, two writers' lines interleaved: (name, log, shape)."""
    printed = b"".join(run(["print", t, t + ".bin"])[1] for t in TYPES)
    _, dump, _ = run(["dump", "V_SINF.bin"])
    log = printed + dump + program_log(40) + COAUTHINFO
    a, b = b"Jan  4 14:00:00 host prog[1]: ", b"Jan 04 14:00:00 host prog[2]: "
    lines = re.findall(b"[^\n]*\n|[^\n]+$", log)
    # Runs of a few lines of each writer.
    mixed = b"".join((a if (n // 5) % 3 else b) + line for n, line in enumerate(lines))
    return [("syslog, two writers in turn", mixed, "syslog"),
            ("iso", prefixed(b"2027-01-04T14:00:00.5+01:00 host prog[123]: ", log), "iso"),
            ("a regex", prefixed(b"12:00:00 app: ", log), "regex:[0-9:]+ [a-z]+: ")]


def run_scan_prefixes():
    """scan --prefix: a log behind a logger's prefix reads as the log
    itself, each block with its first line's prefix; lines of two writers
    never join; bad patterns are usage errors; a pathological one is bound."""
    printed = b"".join(run(["print", t, t + ".bin"])[1] for t in TYPES)
    _, dump, _ = run(["dump", "V_SINF.bin"])
    # Every type, a long dump, a program's own lines with CRLF, a paged
    # dump, a cut frame, a time with a record after it, COAUTHINFO.
    log = printed + dump + program_log(40) + COAUTHINFO
    want = run(["scan", "--verbose"], log)
    check(want[1].count(b"\n") > 40, "scan of the log to be prefixed: %r" % (want[:1],))

    def one(case):
        shape, prefix = case
        return run(["scan", "--verbose", "--prefix", shape], prefixed(prefix, log))
    for (shape, prefix), got in zip(PREFIXES, parallel(one, PREFIXES)):
        check(got == (want[0], prefixed_json(want[1], prefix), want[2]),
              "scan --prefix %s of a log behind %r: exit %d, %r, %r"
              % (shape, prefix, got[0], got[1][:300], got[2][:300]))

    # Tabs expanded to 8-column stops before the prefix is taken off.
    got = run(["scan", "--prefix", "regex:[0-9:]+ +app: "], prefixed(b"14:00:01\tapp: ", log))
    check(got == (want[0], prefixed_json(want[1], b"14:00:01        app: "),
                  run(["scan"], log)[2]),
          "scan --prefix of a log whose prefix holds a tab: exit %d, %r, %r"
          % (got[0], got[1][:300], got[2]))

    # Two writers: a V_TIME's first two lines from one, its last from
    # another (the same tag on another host, or another pid), or a line
    # without the prefix: never one block.
    a = b"Jan  4 14:00:00 host prog[1]: "
    sec, msec, stn = (b"sec             : 0x00000005(5)\n", b"msec            :     0x002A(42)\n",
                      b"master_stn      :     0x004F(79)\n")
    cut = (b'{"line":1,"type":"V_TIME","fields":{"sec":5,"msec":42},"partial":true,"broke":3,'
           b'"prefix":"Jan  4 14:00:00 host prog[1]: "}\n')
    for other in [b"Jan  4 14:00:00 host prog[2]: ", b"Jan  4 14:00:00 host2 prog[1]: ",
                  b"Jan  4 14:00:00 host prog: ", b"Jan  4 14:00:00 host tool[1]: "]:
        got = run(["scan", "--prefix", "syslog"], a + sec + a + msec + other + stn)
        tail = (b'{"line":3,"type":"V_TIME","fields":{"master_stn":79},"partial":true,'
                b'"broke":3,"headless":true,"first_line":2,"prefix":' +
                json.dumps(other.decode()).encode() + b'}\n')
        check(got == (1, cut + tail, scan_summary(2, 2)),
              "scan --prefix syslog, a V_TIME of %r and %r: exit "
              "%d, %r, %r" % (a, other, got[0], got[1], got[2]))
    got = run(["scan", "--prefix", "syslog"], a + sec + a + msec + stn)
    check(got == (1, cut + b'{"line":3,"type":"V_TIME","fields":{"master_stn":79},'
                  b'"partial":true,"broke":3,"headless":true,"first_line":2}\n',
                  scan_summary(2, 2)),
          "scan --prefix syslog, a V_TIME's last line without the prefix: exit %d, %r, %r" % got)
    # The same writer's lines join, whatever the times.
    got = run(["scan", "--prefix", "syslog"], a + sec + a + msec + a.replace(b"14:00:00", b"14:00:01") + stn)
    check(got == (0, b'{"line":1,"type":"V_TIME","fields":{"sec":5,"msec":42,"master_stn":79},'
                  b'"prefix":"Jan  4 14:00:00 host prog[1]: "}\n', ""),
          "scan --prefix syslog, one writer's V_TIME: exit %d, %r, %r" % got)

    # journalctl without -a shows a message of code-page 932 bytes as a blob:
    # the line is reported and the exit status is 1.
    got = run(["scan", "--prefix", "syslog"], a + sec + a + msec + a + stn +
              b"Jan 04 14:00:01 host prog[1]: [75B blob data]\n" + a + sec + a + msec + a + stn)
    whole = (b'{"line":%d,"type":"V_TIME","fields":{"sec":5,"msec":42,"master_stn":79},'
             b'"prefix":"Jan  4 14:00:00 host prog[1]: "}\n')
    check(got == (1, whole % 1 + whole % 5, "qaxdbg: (standard input):4: [75B blob data]: the "
                  "message is not in the log; read the journal with journalctl -a\n"
                  + scan_summary(2, 0, 1)),
          "scan --prefix syslog of a journal with a blob: exit %d, %r, %r" % got)

    # A bad shape or pattern: a usage error naming the column.
    for spec, what in [
            ("journal", "expected syslog, iso or regex:PATTERN"),
            ("regex:", "column 1 of the pattern: the pattern is empty"),
            ("regex:a**", "column 3 of the pattern: a repetition repeated: put a group around "
             "what repeats"),
            ("regex:ab(c", "column 3 of the pattern: '(' without its ')'"),
            ("regex:abc)", "column 4 of the pattern: ')' without its '('"),
            ("regex:x[a-", "column 2 of the pattern: '[' without its ']'"),
            ("regex:[z-a]", "column 2 of the pattern: a range whose end comes before its start"),
            ("regex:[[:word:]]", "column 2 of the pattern: no such class: alnum alpha blank "
             "cntrl digit graph lower print punct space upper xdigit"),
            ("regex:+a", "column 1 of the pattern: nothing to repeat"),
            ("regex:a{2,1}", "column 2 of the pattern: {m,n} with m greater than n"),
            ("regex:a{256}", "column 3 of the pattern: a count over 255"),
            ("regex:\\d+", "column 2 of the pattern: no such escape: '\\' stands only before a "
             "character that is not a letter or digit"),
            ("regex:a$", "column 2 of the pattern: '$' has no place: a prefix ends where the "
             "line's text begins"),
            ("regex:(((a{255}){255}){255})", "column 17 of the pattern: the pattern makes more "
             "than 4096 states here"),
            ("regex:" + "a" * 1025, "column 1025 of the pattern: the pattern has more than 1024 "
             "bytes")]:
        got = run(["scan", "--prefix", spec], b"")
        check(got == (2, b"", "qaxdbg: --prefix: '%s': %s\n%s" % (spec, what, usage(" scan"))),
              "scan --prefix %r: exit %d, %r, %r" % (spec, got[0], got[1], got[2]))

    # A pattern that makes a backtracking matcher take time exponential in
    # the line's length, on long lines: each line costs at most its states
    # times its bytes (a line is read up to 8 KiB).
    evil = "regex:(a?){200}a{200}(a|aa)*(a*)*b: "
    head = b"a" * 300 + b"b: "
    got = run(["scan", "--prefix", evil], b"a" * 100000 + b"\n" + b"a" * 8000 + b"c\n" +
              prefixed(head, record_of("V_TIME")))
    check(got == (0, b'{"line":3,"type":"V_TIME","fields":{"sec":5,"msec":42,"master_stn":79},'
                  b'"prefix":"' + head + b'"}\n', scan_summary(1, 0, 2)),
          "scan --prefix %s on long lines: exit %d, %r, %r" % (evil, got[0], got[1], got[2]))


def record_of(t):
    """The lines of the first sample record of type t, without its head."""
    return run(["print", t, t + ".bin", "--count", "1"])[1].split(b"\n", 1)[1]


def run_print_hex_prefixes():
    """print --hex --prefix: a dump or xxd -p text behind a logger's prefix
    gives the records the text gives."""
    want = run(["print", "V_ERR", "V_ERR.bin"])
    _, dump, _ = run(["dump", "V_ERR.bin"])
    plain = "".join("%s\n" % sample("V_ERR.bin")[i:i + 30].hex()
                    for i in range(0, len(sample("V_ERR.bin")), 30)).encode()
    for text in (dump, plain):
        for shape, prefix in PREFIXES:
            got = run(["print", "V_ERR", "--hex", "--prefix", shape], prefixed(prefix, text))
            check(got == want, "print --hex --prefix %s behind %r: exit %d, %r, %r"
                  % (shape, prefix, got[0], got[1][:200], got[2]))
    # A bad line is an error at its column counted past the prefix; a line
    # without the prefix is read as it is.
    for text, message in [
            (prefixed(PREFIXES[0][1], b"05002a00\n05002g00\n"),
             "2:6: expected a second hex digit, found 'g'"),
            (prefixed(PREFIXES[0][1], b"05002a00\n") + b"05002a00\n" + PREFIXES[0][1] + b"xy\n",
             "3:1: expected a hex digit pair, found 'x'")]:
        got = run(["print", "V_ERR", "--hex", "--prefix", "syslog"], text)
        check(got == (1, b"", "qaxdbg: (standard input):%s\n" % message),
              "print --hex --prefix of %r: exit %d, %r, %r" % (text, got[0], got[1], got[2]))
    got = run(["print", "V_ERR", "--prefix", "syslog"], b"")
    check(got == (2, b"", "qaxdbg: --prefix needs --hex: a logger's prefix stands before lines "
                  "of text\n"), "print --prefix without --hex: exit %d, %r, %r" % got)


def run_scan_several_logs():
    """scan A B C: the logs one after another, each line numbered in its own
    log and named by its "file", no block across two of them; the run summed
    up once; a missing log named and passed over, exit 2."""
    text = run(["print", "V_ERR", "V_ERR.bin"])[1] + run(["print", "V_TIME", "V_TIME.bin"])[1]
    # The second V_TIME cut after its first row, the rest in the next log.
    cut = text.index(b"\n", text.index(b"\n", text.index(b"# V_TIME 1")) + 1) + 1
    rotated = [b"started\n" + text[:cut], text[cut:] + run(["dump", "V_ERR.bin"])[1],
               b"2024/03/15 Fri 09:07:05\n"]
    with tempfile.TemporaryDirectory() as work:
        paths = []
        for n, data in enumerate(rotated):
            paths.append(os.path.join(work, "app.log" + (".%d" % (2 - n) if n < 2 else "")))
            with open(paths[-1], "wb") as f:
                f.write(data)
        # Each log scanned alone, its lines given their file.
        alone = [run(["scan", path]) for path in paths]
        want = b"".join(b'{"file":"%s",' % path.encode() + line[1:]
                        for path, (_, out, _) in zip(paths, alone)
                        for line in out.splitlines(keepends=True))
        blocks = want.count(b"\n")
        partial = want.count(b'"partial":true')
        check(partial == 2 and all(code == (1 if n < 2 else 0) for n, (code, _, _)
                                   in enumerate(alone)),
              "scan of a rotated set: the logs alone %r" % (alone,))
        passed = 1 + text.count(b"\n# ") + 1  # "started" and the heads
        for argv in (paths, paths + ["-j", "3", "--chunk-bytes", "64"]):
            code, out, err = run(["scan"] + argv)
            check((code, out, err) == (1, want, scan_summary(blocks, partial, passed, "3 logs")),
                  "scan of a rotated set %s: exit %d, %r, %r"
                  % (" ".join(argv[3:]), code, out[:600], err))
        # CSV: a file column first.
        code, out, err = run(["scan", "--type", "V_ERR", "--format", "csv"] + paths[:2])
        rows = [run(["scan", "--type", "V_ERR", "--format", "csv", path])[1].split(b"\r\n", 1)
                for path in paths[:2]]
        check((code, out) == (0, b"file," + rows[0][0] + b"\r\n" + b"".join(
            b"".join(b"%s,%s\r\n" % (path.encode(), row) for row in body.split(b"\r\n")[:-1])
            for path, (_, body) in zip(paths, rows))),
              "scan --format csv of two logs: exit %d, %r" % (code, out))
        # A missing log is named, the others are read; standard input among them.
        missing = os.path.join(work, "gone.log")
        code, out, err = run(["scan", paths[2], missing, "-"], rotated[2])
        check((code, out, err) == (2, b'{"file":"%s",' % paths[2].encode() + alone[2][1][1:]
                                   + b'{"file":"-",' + alone[2][1][1:],
                                   "qaxdbg: %s: No such file or directory\n" % missing),
              "scan of a set with a missing log: exit %d, %r, %r" % (code, out, err))
        code, out, err = run(["scan", missing, missing])
        check((code, out, err) == (2, b"", "qaxdbg: %s: No such file or directory\n" % missing * 2),
              "scan of two missing logs: exit %d, %r, %r" % (code, out, err))
    code, out, err = run(["scan", "--follow", "V_ERR.bin", "V_TIME.bin"])
    check((code, out, err) == (2, b"", "qaxdbg: --follow reads one log, not 2\n"),
          "scan --follow of two logs: exit %d, %r, %r" % (code, out, err))


def run_scan_no_block_hints():
    """No block found in a file that is no text: the message says what it
    looks like; of a pipe, whose bytes are gone once read, it says nothing more."""
    import bz2
    import zipfile
    text = run(["print", "V_ERR", "V_ERR.bin"])[1]
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("app.log", text)
    with tempfile.TemporaryDirectory() as work:
        for what, data, looks in [
                ("bzip2", bz2.compress(text), "bzip2-compressed data"),
                ("zip", archive.getvalue(), "a zip archive"),
                ("UTF-16LE", text.decode().encode("utf-16-le"),
                 "UTF-16LE text without a byte-order mark"),
                ("UTF-16BE", text.decode().encode("utf-16-be"),
                 "UTF-16BE text without a byte-order mark"),
                ("binary", sample("V_SINF.bin"), "binary data"),
                ("text", b"hello\n", None)]:
            path = os.path.join(work, what + ".log")
            with open(path, "wb") as f:
                f.write(data)
            code, out, err = run(["scan", path])
            want = "qaxdbg: %s: no block found%s\n" % (path, " (it looks like %s)" % looks
                                                        if looks else "")
            check((code, out, err) == (1, b"", want),
                  "scan of %s: exit %d, %r, %r" % (what, code, out, err))
            code, out, err = run(["scan", "-"], data, pipe=True)
            check((code, out, err) == (1, b"", "qaxdbg: (standard input): no block found\n"),
                  "scan of %s from a pipe: exit %d, %r, %r" % (what, code, out, err))


def run_scan_csv():
    """scan --type T --format csv: read back by Python's csv module, the
    JSON's values, line and partial; dumps and times whole."""
    def both(t):
        text = run(["print", t, t + ".bin"])[1]
        cut = text[:text.rindex(b"\n", 0, len(text) - 1) + 1]  # the last record's last line gone
        return (run(["scan", "-", "--type", t, "--format", "csv"], cut),
                run(["scan", "-", "--type", t], cut), cut.count(b"\n# ") + 1)

    partials = 0
    for t, ((code, out, err), (jcode, js, jerr), heads) in zip(TYPES, parallel(both, TYPES)):
        blocks = js.count(b"\n")
        if not check(code == jcode and err == jerr and out.endswith(b"\r\n") and
                     err == scan_summary(blocks, js.count(b'"partial":true'), heads),
                     "scan csv %s: exit %d (json %d), %r" % (t, code, jcode, err)):
            continue
        rows = check_csv_against_json("scan csv " + t, out, js, lambda obj: {
            "line": str(obj["line"]), "partial": "true" if obj.get("partial") else "false"})
        partials += sum(row[-1] == "true" for row in rows)
    check(partials >= len(TYPES) - 2, "scan csv: %d partial blocks of cut records" % partials)
    _, dump, _ = run(["dump", "V_ERR.bin"])
    log = dump + b"2024/03/15 Fri 09:07:05\n12:00:01.042\n"
    for argv, want_out, want_err, want_code in [
            (["--type", "dump"],
             b"line,address,bytes,partial\r\n1,00000000,05002a004f00000074009900be000000ffff"
             b"ffffffffffffffffffffffffffff00800080000000800080008000000080,false\r\n", "", 0),
            (["--type", "time"],
             b"line,layout,wYear,wMonth,wDayOfWeek,wDay,wHour,wMinute,wSecond,wMilliseconds,"
             b"partial\r\n4,date and time,2024,3,5,15,9,7,5,,false\r\n"
             b"5,time,,,,,12,0,1,42,false\r\n", "", 0),
            ([], b"", "qaxdbg: --format csv needs --type: one header for the blocks of one "
             "type\n", 2),
            (["--type", "V_ERR", "--binary"], b"",
             "qaxdbg: --binary and --format csv: one output or the other\n", 2),
            (["--type", "V_ERR"], b"line,error_stn,error_code,fatal,flag,dummy1,rqid,partial\r\n",
             "qaxdbg: (standard input): no block found\n", 1)]:
        code, out, err = run(["scan", "-", "--format", "csv"] + argv, log)
        check((code, out, err) == (want_code, want_out, want_err),
              "scan --format csv %s: exit %d, %r, %r" % (" ".join(argv), code, out, err))


def run_scan_wide_pointers():
    """A 64-bit build's pointers past 2^53 come back whole from a reader of doubles."""
    log = (COAUTHINFO
           .replace(b"0x00000000(0) NULL",
                    b'0x7FF5A0B1C2D3E4F7(9220452497449280759) "host/srv"')
           .replace(b"00000000(0)\ndwCap", b"8000000000000001(-9223372036854775807)\ndwCap"))
    want = (b'{"line":1,"type":"COAUTHINFO","fields":{"dwAuthnSvc":10,"dwAuthzSvc":0,'
            b'"pwszServerPrincName":"7ff5a0b1c2d3e4f7","dwAuthnLevel":6,'
            b'"dwImpersonationLevel":3,"pAuthIdentityData":"8000000000000001",'
            b'"dwCapabilities":0},"principal_name":"host/srv"}\n')
    code, out, err = run(["scan", "-"], log)
    check((code, out, err) == (0, want, ""),
          "scan of a 64-bit build's COAUTHINFO: exit %d, %r, %r" % (code, out, err))
    # As jq and JavaScript read it: every number a double.
    fields = json.loads(out or b"{}", parse_int=float).get("fields", {})
    check(int(fields.get("pwszServerPrincName", "0"), 16) == 0x7FF5A0B1C2D3E4F7,
          "a 64-bit pointer read as doubles: %r" % fields)


def edited(command, text):
    """text through a real editor's command (unexpand, sed, iconv)."""
    return subprocess.run(command, input=text, stdout=subprocess.PIPE, check=True).stdout


# What editors do to a log: tabs at 8-column stops in place of spaces, and
# trailing blanks stripped (the dump line of a byte 0x20 ends in spaces).
EDITORS = [["unexpand", "-a"], ["sed", "s/[ \t]*$//"], ["sh", "-c", "unexpand -a | sed 's/[ \t]*$//'"]]


def run_scan_edited_logs():
    """A log that an editor changed reads as the log the program wrote; a bad
    UTF-16 unit damages its line only; a lone CR ends no line, for scan and
    --hex alike."""
    # Bytes whose dump lines end in spaces: the character column's last
    # ones, and all after the hex digits on a line of 0x20 alone.
    spaces = bytes(range(0x20, 0x30)) + b"AB" + b" " * 30 + b"xyz "
    space_dump = run(["dump"], stdin=spaces)[1]
    status = run(["print", "V_STATUS", "V_STATUS.bin", "--count", "1"])[1]
    vlog = run(["print", "V_LOG", "V_LOG.bin", "--count", "1"])[1]
    dump = run(["dump", "V_ERR.bin"])[1]
    first = dump.index(b"\n") + 1
    log = (b"12:00:01 app:        polling\n" + status + dump[:first] + PROMPT + b"\r"
           + dump[first:] + vlog + space_dump + b"end  \t\n")
    code, want_out, err = run(["scan", "--verbose"], log)
    blocks = json_lines(want_out, "scan of a log to edit")
    check(code == 0 and [(b["line"], b["type"]) for b in blocks] == [
        (3, "V_STATUS"), (17, "dump"), (21, "V_LOG"), (68, "dump")]
          and blocks[1]["bytes"] == sample("V_ERR.bin").hex()
          and blocks[3]["bytes"] == spaces.hex(),
          "scan of a log to edit: exit %d, %r, %r" % (code, want_out, err))
    passed = [1, 2, 20, 72]
    for editor in EDITORS:
        text = edited(editor, log)
        lines = text.split(b"\n")
        # A line passed over is listed as it stands in the log.
        want_err = "".join("qaxdbg: (standard input):%d: passed over: %s\n"
                           % (n, lines[n - 1].decode()) for n in passed)
        want_err += scan_summary(4, 0, 4)
        got = run(["scan", "--verbose"], text)
        check(got == (0, want_out, want_err) and text != log, "scan of a log after %s: %r"
              % (" ".join(editor), got))
        for what, hex_log, argv, want in [
                ("a paged dump", dump[:first] + PROMPT + b"\r" + dump[first:], ["V_ERR"],
                 run(["print", "V_ERR", "V_ERR.bin", "--format", "json"])[1]),
                ("a dump ending in spaces", space_dump, ["VTIMER"],
                 run(["print", "VTIMER", "--format", "json"], stdin=spaces)[1])]:
            got = run(["print", "--hex", "--format", "json"] + argv, stdin=edited(editor, hex_log))
            check(got == (0, want, ""), "print --hex of %s after %s: %r"
                  % (what, " ".join(editor), got))
    # What a stripped line lacks must be spaces of its rendering: a character
    # column cut short elsewhere is a broken line.
    cut = space_dump.replace(b"  xyz \n", b"  xy\n")
    for argv, want in [
            (["scan"], (1, b'{"line":1,"type":"dump","address":"00000000","bytes":"'
                        + spaces[:48].hex().encode() + b'","partial":true,"broke":4}\n',
                        scan_summary(1, 1))),
            (["print", "VTIMER", "--hex"], (1, run(["print", "VTIMER"], stdin=spaces[:48])[1],
                                            "qaxdbg: (standard input):4:66: expected the "
                                            "character of the byte, found the end of the line\n"))]:
        got = run(argv, stdin=cut)
        check(got == want, "%s of a dump line cut in its character column: %r"
              % (" ".join(argv), got))

    # A lone CR ends no line: scan and --hex both read it as a character of
    # its line (the one after the page prompt aside), which breaks a dump
    # line there.
    lone = dump.replace(b"\n", b"\r", 1)
    for argv, want in [
            (["scan", "--verbose"],
             (1, b'{"line":1,"type":"dump","address":"00000000","bytes":"",'
              b'"partial":true,"broke":1}\n' + b'{"line":2,"type":"dump","address":"00000020",'
              b'"bytes":"' + sample("V_ERR.bin")[32:].hex().encode() + b'"}\n',
              scan_summary(2, 1))),
            (["print", "V_ERR", "--hex"],
             (1, b"", "qaxdbg: (standard input):1:80: expected the end of the line, found byte "
              "0x0D\n"))]:
        got = run(argv, stdin=lone)
        check(got == want, "%s of a dump with a lone CR: %r" % (" ".join(argv), got))

    # A bad UTF-16 unit damages its line: the block there is partial, the
    # place is reported with its line and column, and the log reads on.
    vtime = run(["print", "V_TIME", "V_TIME.bin", "--count", "1"])[1].split(b"\n", 1)[1]
    small = vtime + dump + vtime
    vtime_json = b'{"line":%d,"type":"V_TIME","fields":{"sec":5,"msec":42,"master_stn":79}}\n'
    dump_json = (b'{"line":4,"type":"dump","address":"00000000","bytes":"'
                 + sample("V_ERR.bin").hex().encode() + b'"}\n')
    for encoding, bad, where, what in [
            ("UTF-16", "\udc00", "2:29", "expected a character, found the low surrogate 0xDC00 alone"),
            ("UTF-16BE", "\ud800", "2:29",
             "expected a low surrogate after 0xD800, found 0x0028"),
            ("UTF-16LE", "\udfff", "2:29", "expected a character, found the low surrogate 0xDFFF alone")]:
        text = edited(["iconv", "-f", "UTF-8", "-t", encoding], small)
        bom = b"" if encoding == "UTF-16" else (b"\xff\xfe" if encoding.endswith("LE")
                                                 else b"\xfe\xff")
        unit = bad.encode("utf-16-le" if not encoding.endswith("BE") else "utf-16-be",
                          "surrogatepass")
        # The unit goes in before "(42)" of the msec line.
        at = (text if encoding == "UTF-16" else bom + text)
        mark = "(42)".encode("utf-16-be" if encoding.endswith("BE") else "utf-16-le")
        damaged = at.replace(mark, unit + mark, 1)
        want = (1, vtime_json.replace(b"}}", b"},\"partial\":true,\"broke\":2}").replace(
            b',"msec":42,"master_stn":79', b"") % 1
            + b'{"line":3,"type":"V_TIME","fields":{"master_stn":79},"partial":true,"broke":3,'
            b'"headless":true,"first_line":2}\n' + dump_json + vtime_json % 7,
            "qaxdbg: (standard input):%s: %s\n" % (where, what) + scan_summary(4, 2, 1))
        got = run(["scan"], damaged)
        check(got == want, "scan of %s with a bad unit: %r" % (encoding, got))


def run_scan_near_misses():
    """A line a printer would not write breaks its block there, however near it comes."""
    rows = [b"sec             : 0x00000005(5)", b"msec            :     0x002A(42)",
            b"master_stn      :     0x004F(79)"]
    # The blocks of a V_TIME whose line k breaks it: what comes before, cut,
    # and the lines after it, headless.
    broken = [b'{"line":1,"type":"V_TIME","fields":{},"partial":true,"broke":1}\n'
              b'{"line":2,"type":"V_TIME","fields":{"msec":42,"master_stn":79},"partial":true,'
              b'"broke":2,"headless":true,"first_line":1}\n',
              b'{"line":1,"type":"V_TIME","fields":{"sec":5},"partial":true,"broke":2}\n'
              b'{"line":3,"type":"V_TIME","fields":{"master_stn":79},"partial":true,"broke":3,'
              b'"headless":true,"first_line":2}\n',
              b'{"line":1,"type":"V_TIME","fields":{"sec":5,"msec":42},"partial":true,'
              b'"broke":3}\n']

    def whole(sec=5, msec=42):
        return (b'{"line":1,"type":"V_TIME","fields":{"sec":%d,"msec":%d,"master_stn":79}}\n'
                % (sec, msec))

    cases = [
        ("as printed", 1, b"msec            :     0x002A(42)", whole()),
        ("a negative value, widened", 1, b"msec            :     0xFFFFFFD6(-42)", whole(msec=-42)),
        ("the largest 32-bit value", 0, b"sec             : 0xFFFFFFFF(4294967295)",
         whole(sec=4294967295)),
        ("a leading zero", 1, b"msec            :     0x002A(042)", None),
        ("lower-case hex", 1, b"msec            :     0x002a(42)", None),
        ("a hex digit fewer", 1, b"msec            :     0x02A(42)", None),
        ("a hex digit more", 1, b"msec            :     0x0002A(42)", None),
        ("hex and decimal disagreeing", 1, b"msec            :     0x002A(43)", None),
        ("a plus sign", 1, b"msec            :     0x002A(+42)", None),
        ("a minus sign the hex does not show", 1, b"msec            :     0x002A(-42)", None),
        ("a negative value without its high bits", 1, b"msec            :     0xFFD6(-42)",
         None),
        ("minus zero", 1, b"msec            :     0x0000(-0)", None),
        ("more than 32 bits", 1, b"msec            :     0x002A(4294967338)", None),
        ("too many digits", 1, b"msec            :     0x002A(99999999999999)", None),
        ("a trailing space", 1, b"msec            :     0x002A(42) ", None),
        ("a space in the decimal", 1, b"msec            :     0x002A( 42)", None),
        ("more than 16 bits", 2, b"master_stn      :     0x10000(65536)", None),
        ("an unsigned value with a sign", 2, b"master_stn      :     0xFFFF(-1)", None),
        ("a 32-bit value with a leading zero", 0, b"sec             : 0x00000005(05)", None),
        ("a 32-bit value a hex digit short", 0, b"sec             : 0x0000005(5)", None),
        ("one past the largest 32-bit value", 0, b"sec             : 0x100000000(4294967296)",
         None)]
    for what, k, line, accepted in cases:
        log = b"".join((line if i == k else row) + b"\n" for i, row in enumerate(rows))
        want = ((0, accepted, "") if accepted is not None else
                (1, broken[k], [scan_summary(2, 2), scan_summary(2, 2, 1), scan_summary(1, 1, 1)][k]))
        code, out, err = run(["scan"], log)
        check((code, out, err) == want,
              "scan of a V_TIME with %s: exit %d, %r, %r" % (what, code, out, err))
    # A station line's bytes: the high and low byte must agree with the word.
    _, frame, _ = run(["print", "V_FRAME", "V_FRAME.bin", "--count", "1"])
    frame = frame.split(b"\n", 1)[1]
    station = b"dest STN        :     0x0102(258)(D:1 S:2)"
    cut = (b'{"line":1,"type":"V_FRAME","fields":{"request_id":42,"hoc_hec":4660,"a_timer":500,'
           b'"dummy":0},"partial":true,"broke":5}\n'
           b'{"line":6,"type":"V_FRAME","fields":{"src_stn":773,"length":64,"control_flag":32768,'
           b'"header_check_sum":48879,"data_check_sum":65535,"frame_type":17,"status":128,'
           b'"echo":7,"ap_command":2561,"data_word_length":16},"partial":true,"broke":6,'
           b'"headless":true,"first_line":5}\n')
    for what, line in [("a low byte the word does not hold", station.replace(b"S:2", b"S:3")),
                       ("a leading zero in a byte", station.replace(b"D:1", b"D:01")),
                       ("a negative byte", station.replace(b"S:2", b"S:-2")),
                       ("a plus sign in the word", station.replace(b"(258)", b"(+258)"))]:
        check(station in frame, "the station line of the sample V_FRAME: %r" % frame)
        code, out, err = run(["scan"], frame.replace(station, line))
        check((code, out, err) == (1, cut, scan_summary(2, 2, 1)),
              "scan of a V_FRAME with %s: exit %d, %r, %r" % (what, code, out, err))


# ---------------------------------------------------------------- dump

def reference(path, skip, length, address):
    done = subprocess.run(program(ARGS.reference) + [path, str(skip), str(length), str(address)],
                          stdout=subprocess.PIPE, check=True, timeout=120)
    return done.stdout


def run_dump():
    rng = random.Random(8)
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "big.bin")
        data = bytes(rng.getrandbits(8) for _ in range(300_001))  # several chunks, a short end
        with open(path, "wb") as f:
            f.write(data)
        for skip, length, address in [(0, None, None), (5, 200_000, None),
                                      (0x10, None, 0xFFFFF000), (299_990, None, 7),
                                      (0, 1, None)]:
            argv = ["dump", path, "--skip", str(skip)]
            if length is not None:
                argv += ["--length", str(length)]
            if address is not None:
                argv += ["--address", hex(address)]
            code, out, err = run(argv)
            size = max(0, min(len(data) - skip, length if length is not None else len(data)))
            want = reference(path, skip, size, skip if address is None else address)
            check(code == 0 and err == "" and out == want,
                  "dump %s: %d bytes, expected %d (exit %d, %r)"
                  % (argv[2:], len(out), len(want), code, err))
        # Numbers as xxd reads them, with the suffixes of 1024, 1024^2, 1024^3.
        for skip, length, want_skip, want_length in [
                ("020", "0x10", 16, 16), ("0x1k", "1k", 1024, 1024), ("07k", "1M", 7168, 1 << 20),
                ("-1k", "1G", len(data) - 1024, 1024), ("-0x10", "010", len(data) - 16, 8)]:
            argv = ["dump", path, "-s", skip, "-n", length]
            code, out, err = run(argv)
            size = max(0, min(len(data) - want_skip, want_length))
            check(code == 0 and err == "" and out == reference(path, want_skip, size, want_skip),
                  "dump %s: the range from %d, %d bytes (exit %d, %r)"
                  % (argv[2:], want_skip, size, code, err))
        code, out, _ = run(["dump", "-", "--length", "100000"], stdin=data)
        check(code == 0 and out == reference(path, 0, 100_000, 0), "dump of standard input")
        # The dump reads back as the same bytes.
        code, out, _ = run(["dump", path])
        code, back, err = run(["print", "V_DEFRSC", "--hex", "--format", "json"], out)
        values = [json.loads(line)["fields"]["bno"] for line in back.splitlines()]
        check(code == 1 and "truncated V_DEFRSC at offset 300000" in err
              and struct.pack("<%di" % len(values), *values) == data[:len(values) * 4],
              "dump read back with --hex")
        run_seeking_skip(work)


def run_seeking_skip(work):
    """--skip past 4 GiB into a sparse file of 5 GiB seeks: the bytes there,
    at their own offsets, as the same bytes in a small file show them at
    those addresses (the 32-bit address wraps at 4 GiB), and the skipped
    bytes are never read."""
    size = 5 << 30
    pieces = {0xFFFFFFF0: bytes(range(0x30, 0x50)), 0x140000000: bytes(range(0x80, 0xA0))}
    big = os.path.join(work, "sparse.bin")
    with open(big, "wb") as f:
        f.truncate(size)
        for at, piece in pieces.items():
            f.seek(at)
            f.write(piece)
    small = os.path.join(work, "piece.bin")
    for at, piece in pieces.items():
        with open(small, "wb") as f:
            f.write(piece)
        _, dumped, _ = run(["dump", "--address", hex(at & 0xFFFFFFFF), small])
        _, printed, _ = run(["print", "V_ERR", small])
        for record in range(len(piece) // 16):
            printed = printed.replace(b"V_ERR %d at 0x%08X" % (record, 16 * record),
                                      b"V_ERR %d at 0x%08X" % (record, at + 16 * record))
        for argv, stdin, want in (
                (["dump", "-s", hex(at), "-n", str(len(piece)), big], b"", dumped),
                (["dump", "-s", hex(at), "-n", str(len(piece))], big, dumped),
                (["print", "V_ERR", "-s", hex(at), "-n", "2", big], b"", printed)):
            code, out, err = run(argv, stdin=stdin)
            check(code == 0 and err == "" and out == want and want != b"",
                  "a skip into a sparse 5 GiB file, qaxdbg %s: exit %d, %r, standard output %r"
                  % (" ".join(argv[:5]), code, err, out[:300]))
    if ARGS.wine:
        return  # the Windows runtime takes a failed read for the end of the input
    # A file reported as empty while it holds data is read through.
    argv = ["dump", "-s", "5", "/proc/self/cmdline"]
    cmdline = b"\0".join(os.fsencode(a) for a in program(ARGS.qaxdbg) + argv) + b"\0"
    with open(small, "wb") as f:
        f.write(cmdline[5:])
    code, out, err = run(argv)
    _, want, _ = run(["dump", "--address", "5", small])
    check(code == 0 and err == "" and out == want and want != b"",
          "qaxdbg %s: exit %d, %r, %r" % (" ".join(argv), code, err, out))
    # Standard input open for writing only: any read fails, a seek does not.
    for argv in (["dump", "-s", "0x140000000", "-n", "0"],
                 ["print", "V_ERR", "-s", "0x140000000", "-n", "0"]):
        fd = os.open(big, os.O_WRONLY)
        try:
            done = subprocess.run(program(ARGS.qaxdbg) + argv, stdin=fd, capture_output=True,
                                  cwd=examples(), timeout=120)
        finally:
            os.close(fd)
        check(done.returncode == 0 and done.stdout == b"" and done.stderr == b"",
              "qaxdbg %s from a descriptor that cannot be read: exit %d, %r"
              % (" ".join(argv), done.returncode, done.stderr))


# ---------------------------------------------------------------- jobs

def run_jobs():
    """print -j N against -j 1 on every type, text and JSON: the same standard
    output, standard error and exit code, whatever the chunks, with a
    truncated last record, --skip and --count, from a pipe and as hex text;
    then the default on a large file, and write errors."""
    _, sizes = layouts()
    rng = random.Random(17)
    # Under Wine, where a run costs most of a second, fewer inputs and chunk
    # sizes: a truncated last record, --skip and --count, at a chunk of one
    # record and of several.
    chunks = ["1", "16"] if ARGS.wine else ["1", "3", "16", "64"]
    with tempfile.TemporaryDirectory() as work:
        cases = []
        for t in TYPES:
            size = sizes[t]
            whole = os.path.join(work, t + ".bin")
            cut = os.path.join(work, t + "-cut.bin")
            data = rng.randbytes(size * 40)
            with open(whole, "wb") as f:
                f.write(data)
            with open(cut, "wb") as f:
                f.write(data + data[:size // 2 + 1])  # a truncated last record
            variants = [([cut], b""), ([whole, "--skip", "5", "--count", "17"], b"")]
            if not ARGS.wine:
                variants += [([whole], b""), (["-"], data)]
            for form in ["text", "json", "csv"]:
                for argv, stdin in variants:
                    cases.append((["print", t, "--format", form] + argv, stdin))

        def compare(case):
            base, stdin = case
            pipe = base[-1] == "-"
            want = run(base + ["-j", "1"], stdin, pipe=pipe)
            bad = []
            for chunk in chunks:
                got = run(base + ["-j", "4", "--chunk-records", chunk], stdin, pipe=pipe)
                if got != want:
                    bad.append("--chunk-records %s: exit %d, %r; %s"
                               % (chunk, got[0], got[2],
                                  difference(got[1], want[1], "-j 4", "-j 1")))
            return base, want, bad

        for base, want, bad in parallel(compare, cases):
            check(not bad, "jobs: qaxdbg %s -j 4 (one thread: exit %d, %d bytes, %r): %s"
                  % (" ".join(base[1:]), want[0], len(want[1]), want[2], "; ".join(bad)))

        # The samples on threads, against the expected text of the Linux tool.
        def sample_on_threads(t):
            return run(["print", t, t + ".bin", "-j", "3", "--chunk-records", "1"])
        for t, got in zip(TYPES, parallel(sample_on_threads, TYPES)):
            check(got == (0, golden("print_%s.out" % t), ""),
                  "jobs: qaxdbg print %s %s.bin -j 3 --chunk-records 1: exit %d, %r, "
                  "standard output not the expected file" % (t, t, got[0], got[2]))
        # Hex text is read by the main thread as well.
        _, dumped, _ = run(["dump", os.path.join(work, "V_SINF-cut.bin")])
        want = run(["print", "V_SINF", "--hex", "-j", "1"], dumped)
        got = run(["print", "V_SINF", "--hex", "-j", "3", "--chunk-records", "2"], dumped)
        check(got == want and want[0] == 1, "jobs: hex text, exit %d (one thread %d)"
              % (got[0], want[0]))
        # Captions in UTF-8, on envelopes of every known data type and unknown
        # ones; the other types print as without.
        typed = os.path.join(work, "V_READ-typed.bin")
        with open(typed, "wb") as f:
            for i in range(60):
                data_type = [1, 2, 3, 4, 7, 5, 0x80000000][i % 7]
                f.write(struct.pack("<I", data_type) + rng.randbytes(sizes["V_READ"] - 4))
        for path in [typed, os.path.join(work, "V_READ-cut.bin"),
                     os.path.join(work, "V_FRAME-cut.bin")]:
            t = os.path.basename(path).split("-")[0]
            base = ["print", t, path, "--encoding", "utf-8"]
            want = run(base + ["-j", "1"])
            if path == typed:
                captions = ["応答フレーム", "バス,STN状態変化情報", "リードデータタイプ不明"]
                check(all(c.encode("utf-8") in want[1] for c in captions),
                      "jobs: the envelopes' captions in UTF-8")
            for chunk in ["1", "3", "16"]:
                got = run(base + ["-j", "4", "--chunk-records", chunk])
                check(got == want and want[0] == int(path != typed),
                      "jobs: %s with UTF-8 captions, --chunk-records %s" % (path, chunk))
        # A large regular file takes the machine's cores by default, in
        # chunks cut by the text their records make: V_READ's text differs
        # from envelope to envelope (its captions, the record it carries).
        large = os.path.join(work, "large.bin")
        with open(large, "wb") as f:
            f.write(rng.randbytes((1 << 20) + 7))
        large_read = os.path.join(work, "large-read.bin")
        with open(large_read, "wb") as f:
            for i in range(((1 << 21) + sizes["V_READ"] - 1) // sizes["V_READ"]):
                data_type = [1, 2, 3, 4, 7, 5, 0x80000000][(i * i) % 7]
                f.write(struct.pack("<I", data_type) + rng.randbytes(sizes["V_READ"] - 4))
        larges = [("V_FRAME", large, form, 1) for form in ["text", "json", "csv"]]
        if not ARGS.wine:
            larges += [("V_READ", large_read, form, 0) for form in ["text", "json", "csv"]]
        for t, path, form, code in larges:
            want = run(["print", t, path, "--format", form, "-j", "1"])
            got = run(["print", t, path, "--format", form])
            check(got == want and want[0] == code,
                  "jobs: default on a large file, %s %s (one thread: exit %d, %d bytes): %s"
                  % (t, form, want[0], len(want[1]), difference(got[1], want[1], "default",
                                                                 "-j 1")))
        if ARGS.wine:
            return  # write errors on Windows: group windows
        for target, reason in [("/dev/full", "No space left on device"),
                               ("a closed pipe", "Broken pipe")]:
            for argv in [["print", "V_FRAME", large], ["print", "V_SINF", large, "-j", "3",
                                                       "--chunk-records", "1", "--format",
                                                       "json"]]:
                with failing_sink(target) as sink:
                    done = subprocess.run([ARGS.qaxdbg] + argv, stdout=sink,
                                          stderr=subprocess.PIPE, cwd=examples(), timeout=120,
                                          restore_signals=False)
                err = done.stderr.decode()
                check(done.returncode == 2 and err == "qaxdbg: write error: %s\n" % reason,
                      "jobs: write error on %s, qaxdbg %s: exit %d, standard error %r"
                      % (target, " ".join(argv[:2]), done.returncode, err))


# ---------------------------------------------------------------- scanjobs

def scan_logs():
    """Logs named by what they hold: every type, dumps, times, a program's
    lines, CRLF, paged dumps, blocks cut short and other damage."""
    rng = random.Random(23)
    printed = b"".join(run(["print", t, t + ".bin"])[1] for t in TYPES)
    _, long_dump, _ = run(["dump", "V_SINF.bin"])
    big = rng.randbytes(20000)
    with tempfile.NamedTemporaryFile() as f:
        f.write(big)
        f.flush()
        _, longer_dump, _ = run(["dump", f.name])
        # Long dumps that begin inside a dump piece and far from 0.
        _, long_at, _ = run(["dump", "--address", "0x7ff8", f.name])
        _, long_at2, _ = run(["dump", "--address", "0x30000", "--length", "9000", f.name])
    frame = one_frame()
    mixed = (program_log(40, b"09:07:05.042") + PROMPT + b"next line\n" +
             b"bno             : 0x00000005(5)\n"
             b"offset          : 0x0000002A(42)\nwsize           : 0x0000004F(79)\n")
    _, first_at, _ = run(["dump", "--address", "0x1000", "V_ERR.bin"])
    _, second, _ = run(["dump", "--length", "32", "V_FRAME.bin"])
    lines = printed.split(b"\n")
    missing = b"\n".join(line for n, line in enumerate(lines) if n % 37 != 5)
    wrong = b"\n".join(line.replace(b"0x0000", b"0x0001", 1) if n % 29 == 3 else line
                       for n, line in enumerate(lines))
    return [
        ("every type, dumps and times", printed + long_dump + mixed + longer_dump + printed),
        ("a program's log, paged dumps and cut blocks", (mixed + b"app: step\n") * 40),
        ("a line missing here and there", missing),
        ("numbers that disagree", wrong),
        ("long lines and one longer than a chunk",
         printed[:3000] + b"x" * 5000 + b"\n" + printed[:3000] + b"y" * 70000 + b"\n" + printed),
        ("a UTF-8 byte-order mark, and its bytes at a line's start later",
         b"\xef\xbb\xbf" + printed[:5000] + b"\xef\xbb\xbfbno             : 0x00000005(5)\n"
         + printed[:5000]),
        ("no line end at the end", printed[:-1] + b"sec             : 0x00000005"),
        ("lines of NUL bytes and empty lines", (b"\0\n\n\r\n" + frame) * 30),
        ("in UTF-16", b"\xff\xfe" + printed[:4000].decode("latin-1").encode("utf-16-le")),
        ("in UTF-16 big-endian",
         b"\xfe\xff" + printed[:4000].decode("latin-1").encode("utf-16-be")),
        # A dump at the address the log's first dump began at, right after a
        # dump's full last line, begins a dump: what the first dump was
        # counts far from it.
        ("dumps placed by the log's first dump", first_at + b"app: step\n" * 300 +
         (second + first_at[:first_at.index(b"\n") + 1] + b"app: step\n" * 20) * 20),
        # Chunks of every size cut these dumps anywhere: a chunk's scan
        # begins inside a dump, or sees no dump before the seam it must meet.
        # The log's first dump follows a date on its line: a chunk's scan
        # that took another line for the first dump does not agree with the
        # scan before it on where later dumps stand (two from address 0).
        ("a first dump after a date on its line, later two dumps from 0",
         b"2024/03/15 Fri" + second + b"app: step\n" * 300 +
         (second * 2 + b"app: step\n" * 20) * 20),
        ("long dumps at several addresses", long_at + printed[:4000] + second + long_at2 +
         first_at + b"app: step\n" * 50 + long_at + longer_dump + printed[:3000] + long_at2),
        ("long dumps damaged: a character, a line missing, doubled, at a wrong address",
         b"app: step\n" * 30 + damaged(long_at) + printed[:3000] + damaged(longer_dump) +
         damaged(long_at2)),
        ("a UTF-8 byte-order mark before the first dump",
         b"\xef\xbb\xbf" + long_at2 + printed[:3000] + longer_dump + long_at2),
        ("COAUTHINFO blocks whole, without their heads and broken inside",
         (COAUTHINFO + b" " + COAUTHINFO + printed[:2000] +
          COAUTHINFO.replace(b"dwAuthnLevel ", b"dwAuthnLevl ")) * 40),
        # Records read past other lines: a chunk's scan begins among the
        # lines a record before it took.
        ("records of threads printing at once, without a lock",
         unlocked_threads_log("kinds", 4, 300)[1] + unlocked_threads_log("same", 3, 300)[1]),
        ("interleaved records, each kind", b"".join(log for _, log in interleaved_logs()) * 3),
    ]


def damaged(dump):
    """A dump's text with a character of its column changed, a line missing,
    a line doubled and an address changed, here and there."""
    out = []
    for n, line in enumerate(dump.split(b"\n")):
        if not line:
            out.append(line)
        elif n % 97 == 50:
            out.append(line[:-1] + (b"#" if line[-1:] != b"#" else b"%"))
        elif n % 131 == 7:
            continue
        elif n % 173 == 20:
            out += [line, line]
        elif n % 211 == 100:
            out.append(line[:7] + (b"F" if line[7:8] != b"F" else b"E") + line[8:])
        else:
            out.append(line)
    return b"\n".join(out)


def run_scan_jobs():
    """scan -j N against -j 1: the same standard output, standard error and
    exit code on every log of the table, with every kind of output, at chunk
    sizes from one byte (most seams then met by the main thread scanning on)
    up to the whole log; by default on a large file; on a write error."""
    logs = scan_logs()
    forms = [[], ["--verbose"], ["--type", "V_FRAME", "--binary"], ["--type", "dump"],
             ["--type", "V_WRTSC", "--verbose"], ["--type", "V_FRAME", "--format", "csv"]]
    chunks = ["1", "13", "200", "4096", "65536"]
    if ARGS.wine:
        # A run costs most of a second under Wine: every log, with the lines
        # passed over, at fewer chunk sizes.
        forms = [["--verbose"]]
        chunks = ["1", "200", "65536"]
    with tempfile.TemporaryDirectory() as work:
        cases = []
        for n, (name, log) in enumerate(logs):
            path = os.path.join(work, "log%d" % n)
            with open(path, "wb") as f:
                f.write(log)
            for form in forms:
                cases.append((name, ["scan", path] + form))
        # Behind loggers' prefixes, two writers' lines in turn.
        for n, (name, log, shape) in enumerate(prefixed_logs()):
            path = os.path.join(work, "prefixed%d" % n)
            with open(path, "wb") as f:
                f.write(log * 3)
            for form in forms[:3]:
                cases.append((name, ["scan", path, "--prefix", shape] + form))

        def compare(case):
            name, argv = case
            want = run(argv + ["-j", "1"])
            bad = []
            for jobs, chunk in [("4", c) for c in chunks] + [("2", "200"), ("7", "13")]:
                got = run(argv + ["-j", jobs, "--chunk-bytes", chunk])
                if got != want:
                    bad.append("-j %s --chunk-bytes %s: exit %d; output: %s; messages: %s"
                               % (jobs, chunk, got[0], difference(got[1], want[1], "-j N", "-j 1"),
                                  difference(got[2].encode(), want[2].encode(), "-j N", "-j 1")))
            return name, argv, want, bad

        for name, argv, want, bad in parallel(compare, cases):
            check(not bad, "scanjobs: %s, qaxdbg %s (one thread: exit %d, %d bytes, %d bytes of "
                  "messages): %s" % (name, " ".join(argv[2:]), want[0], len(want[1]),
                                     len(want[2]), "; ".join(bad)))
        # Standard input: a regular file is cut into chunks too, a pipe is not.
        log = logs[1][1]
        want = run(["scan", "--verbose", "-j", "1"], log)
        for pipe in [False, True]:
            got = run(["scan", "--verbose", "-j", "3", "--chunk-bytes", "100"], log, pipe=pipe)
            check(got == want and want[0] == 1, "scanjobs: standard input, pipe %s" % pipe)
        # A large log takes the machine's cores by default.
        large = os.path.join(work, "large.log")
        with open(large, "wb") as f:
            while f.tell() < (1 << 20) + 7:
                f.write(logs[0][1])
        want = run(["scan", large, "--verbose", "-j", "1"])
        got = run(["scan", large, "--verbose"])
        check(got == want and want[0] == 1, "scanjobs: default on a large log")
        # So does one in UTF-16, in either byte order: decoded from its start.
        with open(large, "rb") as f:
            text = f.read().decode("latin-1")
        for mark, codec in [(b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")]:
            wide = os.path.join(work, "large-%s.log" % codec)
            with open(wide, "wb") as f:
                f.write(mark + text.encode(codec))
            want = run(["scan", wide, "-j", "1"])
            got = run(["scan", wide])
            check(got == want and want[0] == 1 and want[1].count(b"\n") > 500,
                  "scanjobs: default on a large log in %s: exit %d, %d bytes (one thread: exit "
                  "%d, %d bytes, %d lines, %r)" % (codec, got[0], len(got[1]), want[0], len(want[1]), want[1].count(b"\n"), got[2][:300]))
        run_scan_past_4_gib(work, logs[0][1])
        if ARGS.wine:
            return  # write errors on Windows: group windows
        for target, reason in [("/dev/full", "No space left on device"),
                               ("a closed pipe", "Broken pipe")]:
            for argv in [["scan", large], ["scan", large, "-j", "3", "--chunk-bytes", "5000"]]:
                with failing_sink(target) as sink:
                    done = subprocess.run([ARGS.qaxdbg] + argv, stdout=sink,
                                          stderr=subprocess.PIPE, cwd=examples(), timeout=120,
                                          restore_signals=False)
                err = done.stderr.decode()
                check(done.returncode == 2 and err == "qaxdbg: write error: %s\n" % reason,
                      "scanjobs: write error on %s, qaxdbg %s: exit %d, standard error %r"
                      % (target, " ".join(argv[2:]), done.returncode, err))



# The compressors, each with the command line that writes a file's bytes
# compressed to standard output, and the suffix of its files.
COMPRESSORS = [("gzip", ["gzip", "-n", "-c"], ".gz"), ("xz", ["xz", "-c"], ".xz"),
               ("zstd", ["zstd", "-q", "-c"], ".zst")]


def compressed(argv, data):
    return subprocess.run(argv, input=data, stdout=subprocess.PIPE, check=True).stdout


def run_compressed_rotated_set():
    """A rotated set behind a logger's prefix, its oldest log compressed by
    gzip, read in one run: each log's blocks as the plain, unprefixed log
    gives them, with their file and prefix."""
    text = run(["print", "V_ERR", "V_ERR.bin"])[1] + run(["dump", "V_FRAME.bin"])[1]
    tail = run(["print", "V_TIME", "V_TIME.bin"])[1]
    prefix = b"Jan  4 14:00:00 host prog[123]: "
    with tempfile.TemporaryDirectory() as work:
        logs = [("app.log.2.gz", text, compressed(["gzip", "-n", "-c"], prefixed(prefix, text))),
                ("app.log.1", tail, prefixed(prefix, tail)),
                ("app.log", text + tail, prefixed(prefix, text + tail))]
        want = b""
        for name, plain, data in logs:
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
            path = os.path.join(work, name).encode()
            want += b"".join(b'{"file":"%s",' % path + line[1:]
                             for line in prefixed_json(run(["scan"], plain)[1], prefix)
                             .splitlines(keepends=True))
        paths = [os.path.join(work, name) for name, _, _ in logs]
        heads = sum(plain.count(b"\n# ") + 1 for _, plain, _ in logs)
        code, out, err = run(["scan", "--prefix", "syslog"] + paths)
        check((code, out, err) == (0, want, scan_summary(want.count(b"\n"), 0, heads, "3 logs")),
              "scan --prefix syslog of a rotated set, its oldest gzip-compressed: exit %d, %r, %r"
              % (code, out[:400], err))


def run_compressed():
    """Input compressed by the real gzip, xz and zstd programs: scan and
    print --hex read it as the uncompressed file (also on threads, from a
    pipe, as concatenated streams), print and dump with --decompress; without
    it print and dump read the file's own bytes; a stream cut short, corrupt
    or followed is refused with the file's name. The Windows tool reads gzip
    alone and names the other formats."""
    printed = b"".join(run(["print", t, t + ".bin"])[1] for t in TYPES)
    dumps = run(["dump", "V_SINF.bin"])[1] + b"\n" + run(["dump", "V_ERR.bin"])[1]
    frames = sample("V_FRAME.bin")
    # A log of every type with dumps among the blocks, in a file above 64 KiB
    # (several reads of compressed bytes, threads with their default chunks).
    log = printed + dumps
    while len(log) < 200_000:
        log += printed
    log += b"a line of the program\n"
    err_hex = run(["dump", "V_ERR.bin"])[1]
    reads = ["gzip"] if ARGS.wine else ["gzip", "xz", "zstd"]
    run_compressed_rotated_set()
    with tempfile.TemporaryDirectory() as work:
        def put(name, data):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
            return name

        def at_work(argv, stdin=b"", pipe=False):
            if isinstance(stdin, str):
                stdin = os.path.join(work, stdin)
            return run(argv, stdin, cwd=work, pipe=pipe)

        put("app.log", log)
        put("err.hex", err_hex)
        put("frames.bin", frames)
        plain = {"scan": at_work(["scan", "app.log", "--verbose"]),
                 "scan_frames": at_work(["scan", "app.log", "--type", "V_FRAME", "--binary"]),
                 "hex": run(["print", "V_ERR", "V_ERR.bin"]),
                 "records": run(["print", "V_FRAME", "V_FRAME.bin", "--format", "json"]),
                 "dump": run(["dump", "V_FRAME.bin"]),
                 "dump_range": run(["dump", "V_FRAME.bin", "-s", "0x21", "-n", "20"])}
        plain_log_dump = at_work(["dump", "app.log"])[1]
        check(plain["scan"][0] == 0 and plain["scan"][2].count("\n") > 100,
              "compressed: the plain log's scan: exit %d, %r" % (plain["scan"][0],
                                                                 plain["scan"][2][:200]))
        cases = []
        for fmt, argv, suffix in COMPRESSORS:
            names = {what: put(what + suffix, compressed(argv, data))
                     for what, data in [("app.log", log), ("err.hex", err_hex),
                                        ("frames.bin", frames)]}
            gz_log = names["app.log"]
            # "app.log" in messages becomes the compressed file's name.
            verbose = (plain["scan"][0], plain["scan"][1],
                       plain["scan"][2].replace("app.log", gz_log))
            if fmt in reads:
                twice = put("twice" + suffix, compressed(argv, log) + compressed(argv, frames))
                cases += [
                    (["scan", gz_log, "--verbose"], b"", verbose),
                    (["scan", gz_log, "--verbose", "-j", "4", "--chunk-bytes", "1000"], b"",
                     verbose),
                    (["scan", "--verbose"], gz_log,
                     (verbose[0], verbose[1], plain["scan"][2].replace("app.log",
                                                                       "(standard input)"))),
                    (["scan", "--type", "V_FRAME", "--binary", "-j", "3"], names["app.log"],
                     (plain["scan_frames"][0], plain["scan_frames"][1],
                      plain["scan_frames"][2].replace("app.log", "(standard input)"))),
                    (["print", "V_ERR", "--hex", names["err.hex"]], b"", plain["hex"]),
                    (["print", "V_FRAME", "--decompress", "--format", "json",
                      names["frames.bin"]], b"", plain["records"]),
                    (["print", "V_FRAME", "--decompress", "--format", "json", "-j", "4",
                      "--chunk-records", "1"], names["frames.bin"], plain["records"]),
                    (["dump", "--decompress", names["frames.bin"]], b"", plain["dump"]),
                    (["dump", "--decompress", "-s", "0x21", "-n", "20", names["frames.bin"]],
                     b"", plain["dump_range"]),
                    # Two streams back to back, as cat makes them: both read.
                    (["scan", twice, "--type", "V_FRAME", "--binary"], b"",
                     tuple(x.replace("(standard input)", twice) if isinstance(x, str) else x
                           for x in at_work(["scan", "--type", "V_FRAME", "--binary"],
                                            log + frames)))]
            else:
                refusal = ("qaxdbg: %%s: %s-compressed input: this build of qaxdbg does not read "
                           "%s (decompress it first: %s -dc FILE | qaxdbg ...)\n"
                           % (fmt, fmt, fmt))
                cases += [(["scan", gz_log], b"", (1, b"", refusal % gz_log)),
                          (["scan"], gz_log, (1, b"", refusal % "(standard input)")),
                          (["print", "V_ERR", "--hex", names["err.hex"]], b"",
                           (1, b"", refusal % names["err.hex"])),
                          (["print", "V_FRAME", "--decompress", names["frames.bin"]], b"",
                           (1, b"", refusal % names["frames.bin"])),
                          (["dump", "--decompress", names["frames.bin"]], b"",
                           (1, b"", refusal % names["frames.bin"]))]
            # Without --decompress, records and dumps are the file's own
            # bytes (as --hex reads them from their hex pairs).
            own = sample_of(work, names["frames.bin"])
            pairs = "".join("%s\n" % own[i:i + 16].hex() for i in range(0, len(own), 16))
            as_records = run(["print", "V_FRAME", "--hex", "-"], pairs.encode())
            cases += [(["print", "V_FRAME", names["frames.bin"]], b"",
                       (as_records[0], as_records[1],
                        as_records[2].replace("(standard input)", names["frames.bin"]))),
                      (["dump", names["frames.bin"]], b"",
                       (0, reference(os.path.join(work, names["frames.bin"]), 0, len(own), 0),
                        ""))]
            if fmt not in reads:
                continue
            # Cut short: what came before the cut is read, then the message.
            whole = compressed(argv, log)
            cut = put("cut" + suffix, whole[:len(whole) * 3 // 4])
            cut_message = ("qaxdbg: %s: %s stream cut short: the input ends inside it, after %d "
                           "compressed bytes\n" % (cut, fmt, len(whole) * 3 // 4))
            for argv_cut in [["scan", cut, "--type", "dump"], ["dump", "--decompress", cut],
                             ["print", "V_FRAME", "--decompress", cut]]:
                # (libzstd gives a block's bytes only once it is whole: here none.)
                cases.append((argv_cut, b"", ("cut", cut_message,
                                              argv_cut[0] == "dump" and fmt != "zstd")))
            # Corrupt data in the middle, and bytes after the last stream.
            broken = bytearray(whole)
            broken[len(whole) // 2] ^= 0x55
            corrupt = put("corrupt" + suffix, bytes(broken))
            cases.append((["scan", corrupt], b"",
                          ("corrupt", "qaxdbg: %s: %s stream corrupt"
                           % (corrupt, fmt))))
            trailing = put("trailing" + suffix, whole + b"not compressed\n")
            cases.append((["scan", trailing, "--type", "dump"], b"",
                          ("corrupt", "qaxdbg: %s: %s stream corrupt"
                           % (trailing, fmt))))
            if not ARGS.wine:
                follow = ("qaxdbg: --follow: %%s is %s-compressed; a compressed file is read "
                          "whole, without --follow\n" % fmt)
                skip = ("qaxdbg: --skip -16: counting from the end needs the size of the "
                        "decompressed bytes, which %s does not give (it is %s-compressed)\n"
                        % (names["frames.bin"], fmt))
                cases += [(["scan", "--follow", gz_log], b"", (2, b"", follow % gz_log)),
                          (["print", "V_FRAME", "--decompress", "--follow", names["frames.bin"]],
                           b"", (2, b"", follow % names["frames.bin"])),
                          (["scan", "--follow"], ("pipe", whole),
                           (2, b"", follow % "(standard input)")),
                          (["print", "V_FRAME", "--decompress", "-s", "-16",
                            names["frames.bin"]], b"", (2, b"", skip)),
                          (["dump", "--decompress", "-s", "-16", names["frames.bin"]], b"",
                           (2, b"", skip))]

        def go(case):
            argv, stdin, want = case
            if isinstance(stdin, tuple):
                return at_work(argv, stdin[1], pipe=True)
            return at_work(argv, stdin)

        def without_sum(argv, err):
            """A scan's messages without the line that sums it up, which ends them."""
            summed = re.search(r"qaxdbg: [^\n]*: \d+ blocks?, \d+ partial, \d+ lines? passed "
                               r"over\n\Z", err)
            return err[:summed.start()] if argv[0] == "scan" and summed else err

        for (argv, stdin, want), got in zip(cases, parallel(go, cases)):
            what = "compressed: qaxdbg %s%s" % (" ".join(argv),
                                                " < " + stdin if isinstance(stdin, str) else "")
            if want[0] in ("cut", "corrupt"):
                got = (got[0], got[1], without_sum(argv, got[2]))
            if want[0] == "cut":
                # Exit 1, the message last; the output, that of the bytes before the cut.
                check(got[0] == 1 and got[2].endswith(want[1]),
                      "%s: exit %d, %r" % (what, got[0], got[2][-300:]))
                if want[2]:
                    # The dump's lines but its last (a short one) are the log's.
                    lines = got[1].split(b"\n")[:-2]
                    check(len(lines) > 100 and plain_log_dump.startswith(b"\n".join(lines)),
                          "%s: %d lines, not those of the log's dump" % (what, len(lines)))
            elif want[0] == "corrupt":
                check(got[0] == 1 and got[2].startswith(want[1]) and got[2].count("\n") == 1,
                      "%s: exit %d, %r" % (what, got[0], got[2][-300:]))
            else:
                check(got == want, "%s: exit %d, %d bytes, %r (expected exit %d, %d bytes, %r)"
                      % (what, got[0], len(got[1]), got[2][:300], want[0], len(want[1]),
                         want[2][:300]))


def sample_of(work, name):
    with open(os.path.join(work, name), "rb") as f:
        return f.read()

def run_scan_past_4_gib(work, log):
    """A log in a sparse file, from 200 KiB before 4 GiB to past it, read
    from standard input standing at its start: the threads read their chunks
    at offsets past 2^32 (the 32-bit tool too) and give what one thread gives
    of the same log in a file of its own."""
    origin = (4 << 30) - (200 << 10)
    big = os.path.join(work, "sparse.log")
    with open(big, "wb") as f:
        f.truncate(origin)
        f.seek(origin)
        f.write(log)
    small = os.path.join(work, "alone.log")
    with open(small, "wb") as f:
        f.write(log)
    want = run(["scan", "--verbose", "-j", "1"], small)
    check(want[0] == 1 and want[1].count(b"\n") > 100, "scanjobs: the log alone: exit %d, %d "
          "bytes" % (want[0], len(want[1])))
    for argv in (["-j", "1"], ["-j", "3", "--chunk-bytes", "65536"], ["-j", "4"]):
        got = run(["scan", "--verbose"] + argv, (big, origin))
        check(got == want, "scanjobs: a log at 4 GiB - 200 KiB in a sparse file, qaxdbg scan %s: "
              "exit %d, %d bytes, %r (alone: exit %d, %d bytes)"
              % (" ".join(argv), got[0], len(got[1]), got[2][:300], want[0], len(want[1])))


# ---------------------------------------------------------------- exports

def run_exports():
    run_locked_threads()
    _, sizes = layouts()

    def compare(t):
        code, out, err = run(["print", t, t + ".bin"])
        text = b"".join(line for line in out.splitlines(keepends=True)
                        if not line.startswith(b"# "))
        done = subprocess.run(program(ARGS.print_reference) + [t, str(sizes[t]), t + ".bin"],
                              stdout=subprocess.PIPE, cwd=examples(), timeout=120)
        return code, out, err, text, done

    for t, (code, out, err, text, done) in zip(TYPES, parallel(compare, TYPES)):
        check(code == 0 and err == "" and done.returncode == 0 and text == done.stdout
              and text != b"", "exports %s: qaxdbg print and fPrint_%s differ: qaxdbg exit %d, "
              "standard error %r; print_reference exit %d; %s"
              % (t, t, code, err[:300], done.returncode,
                 difference(text, done.stdout, "qaxdbg", "fPrint_" + t)))


def run_locked_threads():
    """Eight threads printing to one stream, each call with the stream's lock
    held around it (README's recipe): scan reads every record back complete,
    each thread's records with their own values."""
    def blocks(threads):
        done = subprocess.run(program(ARGS.locked_threads) + [str(threads), "1500"],
                              stdout=subprocess.PIPE, timeout=300)
        code, out, err = run(["scan", "-"], done.stdout)
        found = [json.loads(line) for line in out.splitlines()]
        return done.returncode, code, err, sorted(json.dumps([b["type"], b["fields"]],
                                                             sort_keys=True) for b in found
                                                  if "partial" not in b)

    def of_thread(block, t):
        kind, fields = json.loads(block)
        if kind == "V_ERR":
            fields.update(error_stn=t, rqid=fields["rqid"] + t * 100000)
        else:
            fields.update(src_stn=t, request_id=fields["request_id"] + t * 100000)
        return json.dumps([kind, fields], sort_keys=True)

    one, eight = blocks(1), blocks(8)
    check(one[:3] == (0, 0, "") and len(one[3]) == 3000,
          "locked threads, one thread: program exit %d, scan exit %d, %r, %d blocks"
          % (one[0], one[1], one[2], len(one[3])))
    want = sorted(of_thread(block, t) for t in range(8) for block in one[3])
    check(eight[:3] == (0, 0, "") and eight[3] == want,
          "locked threads, eight threads: program exit %d, scan exit %d, %r, %d blocks whole "
          "(%d expected)" % (eight[0], eight[1], eight[2], len(eight[3]), len(want)))


# ---------------------------------------------------------------- pager

def on_terminal(argv, keys, env=None, prompts=None):
    """Runs argv on a pseudo-terminal, answering each prompt with the next
    key; returns (exit code, everything written to the terminal).
    prompts(output): how many prompts the output shows (default: the
    prompt's bytes)."""
    import pty
    import select
    prompt = PROMPT
    prompts = prompts or (lambda written: written.count(prompt))
    pid, fd = pty.fork()
    if pid == 0:
        # Keys arrive as the prompt's key read expects them, with no echo,
        # whenever the program gets to the read.
        import termios
        attrs = termios.tcgetattr(0)
        attrs[3] &= ~(termios.ICANON | termios.ECHO)
        attrs[6][termios.VMIN] = 1
        attrs[6][termios.VTIME] = 0
        termios.tcsetattr(0, termios.TCSANOW, attrs)
        os.chdir(examples())
        os.execve(argv[0], argv, env if env is not None else os.environ)
    out = b""
    answered = 0
    keys = list(keys)
    while True:
        ready, _, _ = select.select([fd], [], [], 60)
        if not ready:
            os.kill(pid, 9)
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
        while prompts(out) > answered and keys:
            os.write(fd, keys.pop(0))
            answered += 1
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), out


# What the tool writes on a terminal after a prompt left standing: blanks
# over the prompt, so that the shell's prompt starts on a clean line.
CLEARED = b"\r" + b" " * len(PROMPT) + b"\r"


def wine_screen(out):
    """What Wine's console shows of out, without its cursor controls and CRs."""
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", out).replace(b"\r", b"")


def run_wine_pager():
    """qaxdbg.exe on a console, Wine's on a pseudo-terminal: it pages with the
    library's prompt and reads the keys with _getch. Wine draws the console
    with cursor controls, so what is checked is what it shows: the prompts,
    and the dump lines by their addresses."""
    def prompts(out):
        return wine_screen(out).count(b"quit>")

    for keys, lines in [([b"q"], 17), ([b"\r", b"x", b"q"], 49), ([b"\r"] * 6, 111), ([], 111)]:
        argv = ["dump", "V_SINF.bin"] + (["--no-pager"] if not keys else [])
        code, out = on_terminal(program(ARGS.qaxdbg) + argv, keys, prompts=prompts)
        addresses = re.findall(rb"([0-9A-F]{8}) {2}", wine_screen(out))
        check(code == 0 and prompts(out) == len(keys)
              and addresses == [b"%08X" % (16 * i) for i in range(lines)],
              "pager under Wine, qaxdbg %s with keys %r: exit %d, %d prompts, %d lines"
              % (" ".join(argv), keys, code, prompts(out), len(addresses)))


def run_pager():
    if not pseudo_terminal("pager"):
        return
    if ARGS.wine:
        run_wine_pager()
        return
    if not sys.platform.startswith("linux"):
        print("pager: needs a pseudo-terminal (Linux only); skipped")
        return
    path = os.path.join(examples(), "V_SINF.bin")  # 1776 bytes: 111 lines, 6 prompts
    size = os.path.getsize(path)
    # The library's bytes, and after a "q" the prompt cleared.
    for keys, cleared in [([b"\r"] * 6, False), ([b"\r", b"q"], True), ([b"Q"], True),
                          ([b"x", b" ", b"\r", b"a", b"b", b"c"], False)]:
        code, out = on_terminal([ARGS.qaxdbg, "dump", "V_SINF.bin"], keys)
        rcode, want = on_terminal([ARGS.reference, path, "0", str(size), "0", "page"], keys)
        want += CLEARED if cleared else b""
        check(code == 0 and rcode == 0 and out == want,
              "pager with keys %r: %r, expected %r" % (keys, out[-120:], want[-120:]))
    # 17 lines: the dump ends with its last prompt answered, which is cleared.
    code, out = on_terminal([ARGS.qaxdbg, "dump", "V_SINF.bin", "--length", "272"], [b"\r"])
    rcode, want = on_terminal([ARGS.reference, path, "0", "272", "0", "page"], [b"\r"])
    check(code == 0 and rcode == 0 and out == want + CLEARED,
          "pager ending at a prompt: %r, expected %r" % (out[-120:], want[-120:] + CLEARED))
    # Across the tool's 64 KiB chunks the pages go on where they were.
    with tempfile.TemporaryDirectory() as work:
        big = os.path.join(work, "big.bin")
        with open(big, "wb") as f:
            f.write(bytes(random.Random(3).getrandbits(8) for _ in range(70_000)))
        for keys, cleared in [([b"\r"] * 273, False), ([b"\r"] * 256 + [b"q"], True)]:
            code, out = on_terminal([ARGS.qaxdbg, "dump", big], keys)
            rcode, want = on_terminal([ARGS.reference, big, "0", "70000", "0", "page"], keys)
            want += CLEARED if cleared else b""
            check(code == 0 and rcode == 0 and out == want,
                  "pager over chunks, %d keys: %d bytes, expected %d" % (len(keys), len(out),
                                                                         len(want)))
    code, out = on_terminal([ARGS.qaxdbg, "dump", "--no-pager", "V_SINF.bin"], [])
    check(code == 0 and b"<[enter]" not in out and out.count(b"\n") == 111, "--no-pager")


# ---------------------------------------------------------------- captions

def run_captions():
    """--encoding: the envelope captions, and only they, in UTF-8 when asked
    or on a UTF-8 terminal; the library's code-page-932 bytes otherwise."""
    cp932 = golden("print_V_READ.out")
    utf8 = cp932.decode("cp932").encode("utf-8")
    check(utf8 != cp932, "captions: the sample has captions")
    for encoding, want in (("utf-8", utf8), ("cp932", cp932), ("auto", cp932)):
        code, out, err = run(["print", "V_READ", "V_READ.bin", "--encoding=" + encoding])
        check(code == 0 and err == "" and out == want,
              "captions: --encoding=%s on a pipe: exit %d, %r" % (encoding, code, err))
    if not sys.platform.startswith("linux") or ARGS.wine:  # the terminal's locale: Linux's
        return
    if not pseudo_terminal("captions on a terminal"):
        return
    argv = [ARGS.qaxdbg, "print", "V_READ", "V_READ.bin"]
    for locale, encoding, want in (("C.UTF-8", [], utf8), ("C", [], cp932),
                                   ("C.UTF-8", ["--encoding=cp932"], cp932),
                                   ("C", ["--encoding=utf-8"], utf8)):
        env = dict(os.environ, LC_ALL=locale)
        code, out = on_terminal(argv + encoding, [], env)
        check(code == 0 and out.replace(b"\r\n", b"\n") == want,
              "captions on a terminal, LC_ALL=%s %s: exit %d" % (locale, encoding, code))


# ---------------------------------------------------------------- windows

def run_windows():
    """qaxdbg.exe on what Windows gives it: a file over 2 GiB (sparse), a
    pipe whose reader has gone, file names and arguments in Unicode."""
    with tempfile.TemporaryDirectory() as work:
        run_large_file(work)
        run_closed_pipe(work)
        run_unicode_names(work)
    run_unicode_console()


def run_unicode_console():
    """reg on a console (Wine's, on a pseudo-terminal) writes characters, not
    bytes of a code page: the screen shows the Unicode names and text. Wine
    draws tabs as spaces and leaves out a line's trailing blanks."""
    want = unicode_reg_cases()[0]["out"].decode()
    want = [line.replace("\t", " " * 8).rstrip() for line in want.splitlines()]
    env = dict(os.environ, QAXDBG_WINE_IMPORT=unicode_reg(), **UTF8_LOCALE)
    code, out = on_terminal(program(ARGS.qaxdbg) + ["reg", "HKCU\\Software\\QaxDbg\\Unicode"],
                            [], env)
    shown = [line.rstrip() for line in wine_screen(out).decode("utf-8", "replace").splitlines()]
    check(code == 0 and shown == want, "reg on a console: exit %d, the screen shows %r"
          % (code, shown))


def run_unicode_names(work):
    """Files named in Unicode are found, and messages name them in UTF-8."""
    os.mkdir(os.path.join(work, "日本語"))
    emoji = "\U0001F600.bin"  # beyond U+FFFF: a surrogate pair in UTF-16
    for name, sample_name in (("データ.bin", "V_ERR.bin"), ("日本語/状態.bin", "V_STATUS.bin"),
                              (emoji, "V_ERR.bin")):
        with open(os.path.join(work, name), "wb") as f:
            f.write(sample(sample_name))
    table = [
        (["print", "V_ERR", "データ.bin"], golden("print_V_ERR.out"), "", 0),
        (["dump", "日本語/状態.bin"], golden("dump_V_STATUS.out"), "", 0),
        (["print", "V_ERR", emoji], golden("print_V_ERR.out"), "", 0),
        (["print", "V_ERR", "ないファイル.bin"], b"",
         "qaxdbg: ないファイル.bin: No such file or directory\n", 2),
        (["dump", "日本語"], b"", "qaxdbg: 日本語: Is a directory\n", 2),
        (["types", "データ"], b"",
         "qaxdbg: unknown record type 'データ' ('qaxdbg types' lists them)\n", 2),
    ]
    results = parallel(lambda c: run(c[0], cwd=work, env=UTF8_LOCALE), table)
    for (argv, want_out, want_err, want_code), (code, out, err) in zip(table, results):
        check((code, out, err) == (want_code, want_out, want_err),
              "Unicode names, qaxdbg %s: exit %d, %r, standard output %r"
              % (" ".join(argv), code, err, out[:200]))


def run_closed_pipe(work):
    """A reader that closes the pipe, before the first write or after the
    first line (as `| head -1`): no message, exit 2 (a failed write)."""
    big = os.path.join(work, "random.bin")
    with open(big, "wb") as f:
        f.write(random.Random(5).randbytes(300_000))
    commands = [["dump", big], ["print", "V_SINF", big], ["print", "V_SINF", "--format",
                                                          "json", big],
                ["types"], ["--help"]]

    def closed_first(argv):
        with failing_sink("a closed pipe") as sink:
            done = subprocess.run(program(ARGS.qaxdbg) + argv, stdout=sink,
                                  stderr=subprocess.PIPE, timeout=120, restore_signals=False)
        return done.returncode, done.stderr

    def closed_after_a_line(argv):
        with subprocess.Popen(program(ARGS.qaxdbg) + argv, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, restore_signals=False) as child:
            child.stdout.readline()
            child.stdout.close()
            err = child.stderr.read()
            return child.wait(timeout=120), err

    for how, function, argvs in (("before the first write", closed_first, commands),
                                 ("after the first line", closed_after_a_line, commands[:3])):
        for argv, (code, err) in zip(argvs, parallel(function, argvs)):
            check(code == 2 and err == b"", "a pipe closed %s, qaxdbg %s: exit %d, %r"
                  % (how, " ".join(map(os.path.basename, argv)), code, err))


def run_large_file(work):
    """--skip from the end of a 3 GiB file: the tail, at its own offsets,
    as the same bytes in a small file show them at those addresses."""
    size = 3 << 30
    tail = bytes(range(0x41, 0x61))
    big = os.path.join(work, "big.bin")
    with open(big, "wb") as f:
        f.truncate(size)
        f.seek(size - len(tail))
        f.write(tail)
    small = os.path.join(work, "tail.bin")
    with open(small, "wb") as f:
        f.write(tail)
    _, dumped, _ = run(["dump", "--address", hex(size - 16), "-s", "16", small])
    _, printed, _ = run(["print", "V_ERR", small])
    printed = printed.replace(b"at 0x00000000", b"at 0x%08X" % (size - 32)).replace(
        b"at 0x00000010", b"at 0x%08X" % (size - 16))
    for argv, want in ((["dump", "-s", "-16", big], dumped),
                       (["print", "V_ERR", "-s", "-32", big], printed)):
        code, out, err = run(argv)
        check(code == 0 and err == "" and out == want and want != b"",
              "a 3 GiB file, qaxdbg %s: exit %d, %r, standard output %r"
              % (" ".join(argv[:-1]), code, err, out[:300]))


# ---------------------------------------------------------------- samples, guide

def run_samples():
    done = subprocess.run([sys.executable, os.path.join(examples(), "generate.py"), "--check"],
                          stderr=subprocess.PIPE, timeout=120)
    check(done.returncode == 0, "samples: " + done.stderr.decode())


def run_guide():
    _, out, _ = run(["--help"])
    with open(os.path.join(ARGS.source, "docs", "tool.md"), "rb") as f:
        guide = f.read()
    indented = b"".join(b"    " + line if line.strip() else line
                        for line in out.splitlines(keepends=True))
    check(guide.startswith(b"# The qaxdbg tool\n") and b"`qaxdbg --help`:\n\n" + indented in guide,
          "docs/tool.md: the guide '# The qaxdbg tool' shows 'qaxdbg --help' (indented by four):\n"
          + indented.decode())


# ---------------------------------------------------------------- progress

# One drawing of the meter: bytes, the size and percent when known, the rate,
# the time left, blanks over a longer drawing before it.
METER = re.compile(rb"\rqaxdbg: [0-9.]+ [KMGT]?i?B( of [0-9.]+ [KMGT]?i?B \([0-9]+%\))?"
                   rb", [0-9.]+ [KMGT]?i?B/s(, [0-9:]+ left)? *")


def with_terminal_error(argv, stdin=subprocess.DEVNULL, terminal_output=False):
    """Runs argv with standard error (and with terminal_output standard
    output too) on a pseudo-terminal, else standard output in a file; returns
    (exit code, standard output, what the terminal got)."""
    master, slave = os.openpty()
    with tempfile.TemporaryFile() as out:
        done = subprocess.Popen(argv, stdin=stdin, stdout=slave if terminal_output else out,
                                stderr=slave, cwd=examples())
        os.close(slave)
        screen = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the other side closed
                break
            if not chunk:
                break
            screen += chunk
        os.close(master)
        code = done.wait(timeout=120)
        out.seek(0)
        return code, out.read(), screen


def meters(screen, ending=b""):
    """The meter's drawings that screen holds, if it is nothing but drawings,
    each blanked before what follows (ending) and at the end."""
    drawings = []
    at = 0
    while at < len(screen):
        found = METER.match(screen, at)
        if found is None:
            break
        drawings.append(found.group(0))
        at = found.end()
    rest = screen[at:]
    blank = b"\r" + b" " * (max(len(d) for d in drawings) - 1 if drawings else 0) + b"\r"
    return drawings if drawings and rest == blank + ending else None


def run_progress():
    """--progress: a meter on standard error, drawn as the input is read
    (--progress-interval 0: at every look at the clock) and blanked at the
    end and before a message; never on standard output, never when standard
    output is a terminal, never with --no-progress."""
    if not pseudo_terminal("progress"):
        return
    if not sys.platform.startswith("linux"):
        print("progress: needs a pseudo-terminal (Linux only); skipped")
        return
    rng = random.Random(23)
    tool = [ARGS.qaxdbg]
    now = ["--progress-interval", "0"]
    with tempfile.TemporaryDirectory() as work:
        data = rng.randbytes(300_000)
        path = os.path.join(work, "data.bin")
        with open(path, "wb") as f:
            f.write(data)
        _, dumped, _ = run(["dump", path])
        _, printed, _ = run(["print", "V_ERR", path])
        _, log, _ = run(["print", "V_FRAME", path, "-n", "2000"])
        logpath = os.path.join(work, "app.log")
        with open(logpath, "wb") as f:
            f.write(log)
        _, scanned, _ = run(["scan", logpath])
        # Standard error a terminal, standard output a file: on by itself,
        # over the size of a file, without it from a pipe.
        # The scan of a log of print's ends with its sum (its head lines passed over).
        scan_sum = scan_summary(2000, 0, 2000, logpath).replace("\n", "\r\n").encode()
        for argv, want, known, ending in ((["dump", path], dumped, True, b""),
                                          (["print", "V_ERR", path], printed, True, b""),
                                          (["print", "V_ERR", path, "-j", "3"], printed, True,
                                           b""),
                                          (["scan", logpath], scanned, True, scan_sum),
                                          (["dump", "-"], dumped, False, b"")):
            if argv[-1] == "-":
                code, out, screen = pipe_terminal_error(tool + argv + now, data)
            else:
                code, out, screen = with_terminal_error(tool + argv + now)
            drawn = meters(screen, ending)
            check(code == 0 and out == want and drawn is not None
                  and all((b" of " in d) == known for d in drawn),
                  "progress: qaxdbg %s: exit %d, %d bytes out (%d expected), standard error %r"
                  % (" ".join(argv), code, len(out), len(want), screen[:200]))
        # A message blanks the meter first.
        cut = os.path.join(work, "cut.bin")
        with open(cut, "wb") as f:
            f.write(data[:299_990])
        code, out, screen = with_terminal_error(tool + ["print", "V_ERR", cut] + now)
        message = b"qaxdbg: %s: truncated V_ERR at offset 299984: expected 16 bytes, found 6\r\n" \
            % cut.encode()
        check(code == 1 and meters(screen, message) is not None,
              "progress: a message after the meter: exit %d, standard error %r"
              % (code, screen[-300:]))
        # Off: --no-progress (the last of the two counts), and standard output
        # a terminal, even with --progress.
        for argv, terminal_output in ((["dump", path, "--no-progress"], False),
                                      (["dump", path, "--progress", "--no-progress"], False),
                                      (["dump", path, "--no-pager", "--progress"], True)):
            code, out, screen = with_terminal_error(tool + argv + now,
                                                    terminal_output=terminal_output)
            want = dumped.replace(b"\n", b"\r\n") if terminal_output else b""
            check(code == 0 and b"qaxdbg:" not in screen and screen == want,
                  "progress: qaxdbg %s shows no meter: exit %d, %r"
                  % (" ".join(argv), code, screen[:200]))
        # Forced on with standard error a pipe.
        code, out, err = run(["dump", path, "--progress"] + now)
        check(code == 0 and out == dumped and meters(err.encode()) is not None,
              "progress: --progress with standard error a pipe: exit %d, %r" % (code, err[:200]))


def pipe_terminal_error(argv, data):
    """with_terminal_error with data on standard input through a pipe."""
    read_end, write_end = os.pipe()
    writer = concurrent.futures.ThreadPoolExecutor(max_workers=1)
    pending = writer.submit(lambda: (os.write(write_end, data), os.close(write_end)))
    try:
        return with_terminal_error(argv, stdin=read_end)
    finally:
        os.close(read_end)
        pending.result()
        writer.shutdown()


# ---------------------------------------------------------------- follow

def follow_steps(argv, steps, end):
    """Runs argv while steps change the followed file, each a (change, want):
    change(the process) writes it, and standard output must then grow to want (a minute
    at most for each). Then end(the process) writes, Ctrl-C comes, and
    whether each step's output came, the exit status, the whole output and
    standard error are returned."""
    import select
    import signal
    done = subprocess.Popen(program(ARGS.qaxdbg) + argv, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, cwd=examples())
    out = b""

    def until(want):
        """Reads standard output until it holds want (a minute at most)."""
        nonlocal out
        while len(out) < len(want):
            ready, _, _ = select.select([done.stdout], [], [], 60)
            if not ready:
                break
            chunk = os.read(done.stdout.fileno(), 65536)
            if not chunk:
                break
            out += chunk
        return out == want

    came = []
    for change, want in steps:
        change(done)
        came.append(until(want))
    end(done)
    done.send_signal(signal.SIGINT)
    try:
        code = done.wait(timeout=60)
    except subprocess.TimeoutExpired:
        done.kill()
        code = done.wait()
    out += done.stdout.read()
    err = done.stderr.read().decode()
    return came, code, out, err


class WriterSession:
    """qaxdbg.exe started by follow_writer.exe under Wine (one prefix, so
    that each sees the other's open files), following work/growing: the
    tool's standard output, the writer's answers, the tool's standard error
    (the file work/qaxdbg.err)."""

    def __init__(self, work, argv):
        self.work = work
        tool = "Z:" + ARGS.qaxdbg.replace("/", "\\")
        self.process = subprocess.Popen(
            program(ARGS.follow_writer) + ["growing", "qaxdbg.err", tool] + argv,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=work)
        self.out = b""
        self.answers = b""

    def pump(self, seconds):
        """Reads what comes on either pipe for at most seconds; False once
        both are closed."""
        import select
        streams = [s for s in (self.process.stdout, self.process.stderr) if not s.closed]
        if not streams:
            return False
        ready, _, _ = select.select(streams, [], [], seconds)
        for stream in ready:
            chunk = os.read(stream.fileno(), 65536)
            if not chunk:
                stream.close()
            elif stream is self.process.stdout:
                self.out += chunk
            else:
                self.answers += chunk
        return True

    def errors(self):
        try:
            with open(os.path.join(self.work, "qaxdbg.err"), "rb") as f:
                return f.read().decode("utf-8", "replace").replace("\r\n", "\n")
        except OSError:
            return ""

    def until(self, done, seconds=60):
        """Reads until done() holds (seconds at most); whether it does."""
        deadline = time.monotonic() + seconds
        while not done() and time.monotonic() < deadline:
            if not self.pump(0.05):
                time.sleep(0.05)
        return done()

    def command(self, line):
        """Gives the writer a command; its answer."""
        before = len(self.answers)
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()
        self.until(lambda: self.answers.endswith(b"\n") and len(self.answers) > before)
        return self.answers[before:].decode().replace("\r\n", "\n")

    def end(self):
        """Ends the tool; the writer's last answer and exit status."""
        answer = self.command("end")
        self.process.stdin.close()
        while self.pump(1):
            pass
        try:
            code = self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        return answer, code


def run_windows_follow():
    """qaxdbg.exe print --follow and scan --follow under Wine beside a Windows
    program that writes the file: left alone, the records come once and
    nothing more while the tool waits; the writer appends, rotates by
    MoveFileW (which must succeed while the tool holds the file open) or by
    copy-truncate, and writes on: every record comes once, in order, the
    rotated or truncated file read from its start after one message; or
    deletes the file (which must succeed too)."""
    rng = random.Random(31)
    records = [rng.randbytes(16) for _ in range(6)]
    text = run(["print", "V_ERR", "-"], b"".join(records))[1]
    lines = text.splitlines(keepends=True)
    blocks = [b"".join(lines[7 * k:7 * k + 7]) for k in range(6)]

    def printed(data):
        return run(["print", "V_ERR", "-"], data)[1]

    def scanned(log):
        return run(["scan", "-"], log)[1]

    # Per command: the file at first (two records and a third begun), what
    # the writer appends before and after rotating, and the output of each.
    # A block of the log is known whole once the line after it has come.
    kinds = {
        "print": (["print", "V_ERR", "--follow", "growing"], printed,
                  b"".join(records[:2]) + records[2][:5],
                  records[2][5:] + records[3], records[4] + records[5],
                  b"".join(records[:2])),
        "scan": (["scan", "--follow", "growing"], scanned,
                 blocks[0] + blocks[1] + b"".join(lines[14:17]),
                 b"".join(lines[17:21]) + blocks[3] + b"sent\n", blocks[4] + blocks[5] + b"x\n",
                 blocks[0] + blocks[1]),
    }
    expected = {}
    for name, (argv, render, first, before, after, settled) in kinds.items():
        expected[name] = (render(settled), render(first + before), render(after))
    quiet = 2  # seconds the untouched file is watched for output that should not come

    def one(case):
        name, rotation = case
        argv, _, first, before, after, _ = kinds[name]
        settled, rotated, again = expected[name]
        why = {"rotate": "replaced", "truncate": "truncated", "delete": None}[rotation]
        message = "qaxdbg: growing: %s; reading it from its start\n" % why if why else ""
        what = "%s --follow beside a writer, %s" % (name, rotation)
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "growing"), "wb") as f:
                f.write(first)
            session = WriterSession(work, argv)
            came = [session.until(lambda: session.out == settled)]
            # Left alone: nothing more comes, and no message.
            deadline = time.monotonic() + quiet
            while time.monotonic() < deadline and session.out == settled:
                session.pump(0.1)
            check(session.out == settled and session.errors() == "",
                  "%s: left alone, output %r (%r expected), standard error %r"
                  % (what, session.out[-300:], settled[-300:], session.errors()))
            answers = [session.command("append " + before.hex())]
            came.append(session.until(lambda: session.out == rotated))
            answers.append(session.command(rotation))
            if rotation == "truncate":
                # The truncation is seen before the file grows again.
                came.append(session.until(lambda: session.errors() == message))
            kept = first + before  # what the rotation keeps in growing.1
            if rotation == "delete":
                # Deleted, the file has been read to its end, and no other
                # comes at its name: nothing more.
                again = b""
                session.pump(quiet)
            else:
                answers.append(session.command("append " + after.hex()))
                came.append(session.until(lambda: session.out == rotated + again))
                try:
                    with open(os.path.join(work, "growing.1"), "rb") as f:
                        kept = f.read()
                except OSError:
                    kept = b""  # not rotated: the writer's answer says why
            last, code = session.end()
            check(all(came) and answers == ["ok\n"] * len(answers) and
                  last == "the tool was still running\n" and code == 0 and
                  session.out == rotated + again and session.errors() == message and
                  kept == first + before,
                  "%s: steps %r, writer's answers %r then %r, exit %d, standard error %r, "
                  "growing.1 %d bytes, out %r (%r expected)"
                  % (what, came, answers, last, code, session.errors(), len(kept),
                     session.out[-300:], (rotated + again)[-300:]))
    parallel(one, [(name, rotation) for name in kinds
                   for rotation in ("rotate", "truncate", "delete")])


# A producer process: each line on its standard input is hex text whose
# bytes it writes at once to its standard output, or with an argument to the
# end of that file; it ends at the end of its input.
LIVE_PRODUCER = r"""
import sys
out = open(sys.argv[1], "ab", buffering=0) if len(sys.argv) > 1 else sys.stdout.buffer
for line in sys.stdin:
    out.write(bytes.fromhex(line.strip()))
    out.flush()
"""


def run_live():
    """scan reads a pipe, a followed pipe and a followed file as they are
    written: a producer writes a block, waits until its JSON line has come,
    then writes the next; a block at the end of what was written is decided
    once the producer is quiet, unless a further line could change it (a
    V_DEFRSC may be the start of a V_DEFSC): that one waits for the end of
    the input. The whole output and the summary are those of a scan of the
    finished log."""
    import select
    import signal
    err_text = run(["print", "V_ERR", "V_ERR.bin"])[1].splitlines(keepends=True)
    dump_text = run(["dump", "V_SINF.bin", "--length", "20"])[1]
    defrsc = run(["print", "V_DEFRSC", "V_DEFRSC.bin"])[1].splitlines(keepends=True)[1]
    # Each step: the text written, and whether its blocks come before the
    # next is written.
    steps = [(b"".join(err_text[:7]), True),        # a V_ERR ending on its last row
             (b"".join(err_text[7:14]), True),      # and another
             (b"program says hello\n" + dump_text, True),  # a dump ended by its short line
             (defrsc, False)]                       # could still become a V_DEFSC

    def beside_writer():
        """Under Wine: qaxdbg.exe scan --follow beside the Windows writer,
        which ends it by TerminateProcess: the V_DEFRSC that waits never
        comes, the rest is the scan of the finished log before it."""
        with tempfile.TemporaryDirectory() as work:
            open(os.path.join(work, "growing"), "wb").close()
            session = WriterSession(work, ["scan", "--follow", "growing"])
            written = b""
            came = []
            answers = []
            for text, decided in steps:
                before = session.out
                answers.append(session.command("append " + text.hex()))
                written += text
                if decided:
                    want = run(["scan", "-"], written)[1]
                    came.append(session.until(lambda: session.out == want))
                else:
                    session.until(lambda: session.out != before, 2)
                    came.append(session.out == before)
            last, code = session.end()
            want = run(["scan", "-"], written[:-len(steps[-1][0])])[1]
            check(all(came) and answers == ["ok\n"] * len(steps) and
                  last == "the tool was still running\n" and code == 0 and
                  session.out == want and session.errors() == "",
                  "scan --follow as a Windows writer writes: steps %r, answers %r then %r, "
                  "exit %d, standard error %r, out %r (%r expected)"
                  % (came, answers, last, code, session.errors(), session.out[-300:],
                     want[-300:]))

    def one(case):
        name, followed = case
        if name == "file" and ARGS.wine:
            beside_writer()
            return
        with tempfile.TemporaryDirectory() as work:
            log = os.path.join(work, "live.log")
            open(log, "wb").close()
            argv = ["scan"] + (["--follow"] if followed else []) + (["live.log"] if name == "file"
                                                                   else ["-"])
            producer = subprocess.Popen(
                [sys.executable, "-c", LIVE_PRODUCER] + ([log] if name == "file" else []),
                stdin=subprocess.PIPE, stdout=subprocess.PIPE if name == "pipe" else None)
            tool = subprocess.Popen(
                program(ARGS.qaxdbg) + argv, cwd=work, stderr=subprocess.PIPE,
                stdin=producer.stdout if name == "pipe" else subprocess.DEVNULL,
                stdout=subprocess.PIPE)
            if producer.stdout is not None:
                producer.stdout.close()  # the tool's now
            out = b""

            def read_for(seconds, want=None):
                """Reads the tool's output for seconds at most, or until it is want."""
                nonlocal out
                deadline = time.monotonic() + seconds
                while want is None or out != want:
                    left = deadline - time.monotonic()
                    ready = select.select([tool.stdout], [], [], max(left, 0))[0] if left > 0 else []
                    if not ready:
                        break
                    chunk = os.read(tool.stdout.fileno(), 65536)
                    if not chunk:
                        break
                    out += chunk
            written = b""
            came = []
            for text, decided in steps:
                before = out
                producer.stdin.write(text.hex().encode() + b"\n")
                producer.stdin.flush()
                written += text
                want = run(["scan", "-"], written)[1] if decided else before
                # A block that waits shows nothing for a while.
                read_for(60, want) if decided else read_for(2)
                came.append(out == want)
            producer.stdin.close()
            producer.wait()
            if name == "file":
                tool.send_signal(signal.SIGINT)  # the end of a followed file
            read_for(60)
            try:
                code = tool.wait(timeout=60)
            except subprocess.TimeoutExpired:
                tool.kill()
                code = tool.wait()
            err = tool.stderr.read().decode().replace("\r\n", "\n")
            keep_json_lines(argv, out)
            finished = run(["scan", "live.log" if name == "file" else "-"],
                           b"" if name == "file" else written, cwd=work)
            check(all(came) and (code, out, err) == finished,
                  "%s as it is written: steps %r, exit %d, standard error %r, out %r "
                  "(%r expected)" % (" ".join(argv), came, code, err, out[-300:],
                                     finished[1][-300:]))
    parallel(one, [("pipe", False), ("pipe", True), ("file", True)])


def run_follow():
    """print --follow and scan --follow on a file that grows while they run:
    each record or block as soon as it is whole, a truncated and then a
    replaced file again from its start (with a message each), and Ctrl-C
    ends it: print leaves out a record still being written and exits 0,
    scan reports a block cut short as at the end of any log (exit 1). Under
    Wine, beside a Windows program that writes and rotates the file. Then
    scan of a pipe and of a followed file as they are written (run_live)."""
    run_live()
    if ARGS.wine:
        run_windows_follow()
        return
    rng = random.Random(29)
    first, grown, short, other = (rng.randbytes(n) for n in (40, 24, 16, 32))
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "growing")

        def write(data, mode="wb"):
            def change(_=None):
                with open(path, mode) as f:
                    f.write(data)
            return change

        def read_to_end(done):
            """Waits (a minute at most) until done has read path to its end."""
            for _ in range(6000):
                for fd in os.listdir("/proc/%d/fd" % done.pid):
                    try:
                        if os.readlink("/proc/%d/fd/%s" % (done.pid, fd)) != path:
                            continue
                        with open("/proc/%d/fdinfo/%s" % (done.pid, fd)) as f:
                            pos = int(f.readline().split()[1])
                    except OSError:
                        continue
                    if pos == os.path.getsize(path):
                        return
                time.sleep(0.01)

        def replace(data):
            def change(_=None):
                replacement = os.path.join(work, "next")
                with open(replacement, "wb") as f:
                    f.write(data)
                os.rename(replacement, path)
            return change

        def printed(data):
            piece = os.path.join(work, "piece.bin")
            with open(piece, "wb") as f:
                f.write(data)
            return run(["print", "V_ERR", piece])[1]

        messages = "".join("qaxdbg: %s: %s; reading it from its start\n" % (path, why)
                           for why in ("truncated", "replaced"))
        write(first)()  # two records and half of a third
        steps = [(lambda _: None, printed(first[:32])),
                 (write(grown, "ab"), printed(first + grown)),  # the third whole, a fourth
                 (write(short), printed(first + grown) + printed(short)),  # truncated
                 (replace(other), printed(first + grown) + printed(short) + printed(other))]
        begin = write(b"\x01\x02\x03", "ab")  # a record begun
        came, code, out, err = follow_steps(["print", "V_ERR", "--follow", path], steps,
                                            lambda done: begin())
        check(all(came) and code == 0 and out == steps[-1][1] and err == messages,
              "print --follow: steps %r, exit %d, standard error %r, %d bytes out (%d expected)"
              % (came, code, err, len(out), len(steps[-1][1])))

        # Records written just before the file is renamed away and another
        # takes its name, while the tool does not run: the old file's last
        # records come before the new file's.
        def rotate_while_stopped(last, new):
            def change(done):
                import signal
                done.send_signal(signal.SIGSTOP)
                try:
                    write(last, "ab")()
                    os.rename(path, path + ".1")
                    write(new)()
                finally:
                    done.send_signal(signal.SIGCONT)
            return change
        write(first[:32])()
        steps = [(lambda _: None, printed(first[:32])),
                 (rotate_while_stopped(grown[:16], other),
                  printed(first[:32] + grown[:16]) + printed(other))]
        came, code, out, err = follow_steps(["print", "V_ERR", "--follow", path], steps,
                                            lambda done: None)
        check(all(came) and code == 0 and out == steps[-1][1] and
              err == "qaxdbg: %s: replaced; reading it from its start\n" % path,
              "print --follow, rotated while stopped: steps %r, exit %d, standard error %r, "
              "%d bytes out (%d expected)" % (came, code, err, len(out), len(steps[-1][1])))

        # A log of V_ERR records, each a head line the scan passes over and
        # six rows; a record is known whole once the line after it has come.
        text = printed(rng.randbytes(16 * 7))
        lines = text.splitlines(keepends=True)
        rec = [b"".join(lines[7 * k:7 * k + 7]) for k in range(7)]

        def scanned(log):
            return run(["scan", "-"], log)[1]

        begun = b"".join(lines[14:18])  # the third record's head and three rows
        log = rec[0] + rec[1] + rec[2] + b"sent\n"
        again = rec[3] + b"x\n"
        replaced = rec[4] + rec[5] + b"y\n"
        cut = b"".join(lines[42:48])  # the seventh record's head and five rows
        write(rec[0] + rec[1] + begun)()
        steps = [(lambda _: None, scanned(rec[0] + rec[1])),
                 (write(b"".join(lines[18:21]) + b"sent\n", "ab"), scanned(log)),
                 (write(again), scanned(log) + scanned(again)),  # truncated
                 (replace(replaced), scanned(log) + scanned(again) + scanned(replaced))]
        want = steps[-1][1]
        cut_report = scanned(replaced + cut)[len(scanned(replaced)):]

        def end(done):
            write(cut, "ab")()
            read_to_end(done)
        # -j is ignored: a followed log is scanned on one thread.
        came, code, out, err = follow_steps(["scan", "--follow", "-j", "4", path], steps, end)
        # Seven records (the last cut short), their heads and three lines of
        # the program's passed over.
        check(all(came) and code == 1 and out == want + cut_report and
              err == messages + scan_summary(7, 1, 10, path) and b'"partial":true' in cut_report,
              "scan --follow: steps %r, exit %d, standard error %r, out %r (%r expected)"
              % (came, code, err, out[-300:], (want + cut_report)[-300:]))


# ---------------------------------------------------------------- schema

def schema_dir():
    return os.path.join(ARGS.source, "docs", "schema")


def run_validator(argv):
    """validate_schema.py with argv under the validating Python: (exit, output)."""
    done = subprocess.run([ARGS.schema_python,
                           os.path.join(ARGS.source, "tests", "cli", "validate_schema.py"),
                           schema_dir()] + argv,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def run_schema():
    """docs/schema/: what make_schemas writes from the descriptors, each a
    valid draft 2020-12 schema; every type's extreme values, a carrier's
    every data type and the text of them scanned back valid under them (the
    lines are validated with every other run's); broken lines refused; large
    values through jq unchanged."""
    with tempfile.TemporaryDirectory() as made:
        done = subprocess.run([ARGS.make_schemas, made], capture_output=True, text=True)
        check(done.returncode == 0, "make_schemas: exit %d, %r" % (done.returncode, done.stderr))
        names = sorted(n for n in os.listdir(schema_dir()) if n.endswith(".schema.json"))
        check(sorted(os.listdir(made)) == names,
              "make_schemas writes %s, docs/schema/ holds %s" % (sorted(os.listdir(made)), names))
        for name in names:
            with open(os.path.join(made, name), "rb") as a, \
                 open(os.path.join(schema_dir(), name), "rb") as b:
                check(a.read() == b.read(),
                      "docs/schema/%s is not what make_schemas writes from the descriptors "
                      "(cmake --build build/default --target schemas writes it anew)" % name)
    code, out = run_validator(["--check"])
    check(code == 0, "the schemas under draft 2020-12: exit %d, %s" % (code, out))

    # Every type's members at their extremes, and an envelope of each data type.
    _, sizes = layouts()
    fills = [b"\x00", b"\xff", b"\x7f", b"\x80", b"\x55"]
    records = {t: [fill * size for fill in fills] for t, size in sizes.items()}
    records["V_READ"] += [struct.pack("<i", d) + b"\xa5" * (sizes["V_READ"] - 4)
                          for d in range(-1, 10)]
    logs = []
    for t, data in sorted(records.items()):
        code, _, err = run(["print", t, "-", "--format", "json"], b"".join(data))
        check(code == 0 and err == "", "print %s of extreme values: exit %d, %r" % (t, code, err))
        code, text, _ = run(["print", t, "-"], b"".join(data))
        logs.append(text)
        keys = json.loads(run(["print", t, "-", "--format", "json", "-n", "1"], data[0])[1])
        first_key = next(iter(keys["fields"]))
        run(["print", t, "-", "--format", "json", "--fields", first_key], b"".join(data))
    code, _, err = run(["scan", "-"], b"".join(logs))
    heads = b"".join(logs).count(b"\n# ") + 1
    check(code == 0 and err == scan_summary(heads, 0, heads),
          "scan of every type's extreme values: exit %d, %r" % (code, err))

    # Lines of each schema, each broken in one way the schema must refuse.
    def line_of(argv, stdin=b""):
        return json.loads(run(argv, stdin)[1].splitlines()[0])
    frame = line_of(["print", "V_FRAME", "V_FRAME.bin", "--format", "json"])
    envelope = line_of(["print", "V_READ", "V_READ.bin", "--format", "json"])
    grid = line_of(["print", "QAX_V_TDR", "QAX_V_TDR.bin", "--format", "json"])
    cut = run(["print", "V_ERR", "V_ERR.bin"])[1].splitlines(keepends=True)
    partial = line_of(["scan", "-"], b"".join(cut[:3]))
    dump = line_of(["scan", "-"], run(["dump", "V_ERR.bin"])[1])
    when = line_of(["scan", "-"], run(["time", "2024-03-15T09:07:05.042"])[1] + b"\n")
    value = line_of(["reg", "--format", "json", "sample.reg", "HKCU\\Software\\QaxDbg\\Sample",
                     "Bus"])
    layout = line_of(["types", "V_FRAME", "--format", "json"])

    def broken(line, change):
        line = json.loads(json.dumps(line))
        change(line)
        return line
    cases = [
        ("print", "a value as a string", broken(frame, lambda l: l["fields"].update(dummy="0"))),
        ("print", "a key missing", broken(frame, lambda l: l["fields"].pop("echo"))),
        ("print", "a key of no such field", broken(frame, lambda l: l["fields"].update(x=1))),
        ("print", "a value past its width", broken(frame, lambda l: l["fields"].update(
            hoc_hec=65536))),
        ("print", "a negative unsigned value", broken(frame, lambda l: l["fields"].update(
            status=-1))),
        ("print", "no index", broken(frame, lambda l: l.pop("index"))),
        ("print", "an unknown type", broken(frame, lambda l: l.update(type="V_NONE"))),
        ("print", "an array short of an element", broken(grid, lambda l: l["fields"]["entry"].pop())),
        ("print", "an envelope without its caption", broken(envelope, lambda l: l.pop("caption"))),
        ("print", "an envelope carrying a type its data type does not choose",
         broken(envelope, lambda l: l["fields"].update(data_type=3))),
        ("print", "an envelope whose data type carries nothing, with a record",
         broken(envelope, lambda l: l["fields"].update(data_type=99))),
        ("print-fields", "a key of no such field", broken(frame, lambda l: l["fields"].update(x=1))),
        ("scan", "a partial block without broke", broken(partial, lambda l: l.pop("broke"))),
        ("scan", "a complete block missing a key", broken(
            line_of(["scan", "-"], b"".join(cut)), lambda l: l["fields"].pop("rqid"))),
        ("scan", "headless without first_line", broken(partial, lambda l: l.update(headless=True))),
        ("scan", "a dump of half a byte", broken(dump, lambda l: l.update(bytes=l["bytes"] + "0"))),
        ("scan", "a dump's address in capitals", broken(dump, lambda l: l.update(address="0000ABCD"))),
        ("scan", "a date and time with milliseconds", broken(when, lambda l: l["fields"].update(
            wMilliseconds=42))),
        ("reg", "a REG_QWORD as a number", broken(value, lambda l: l.update(type="REG_QWORD"))),
        ("reg", "a key and its hex", broken(value, lambda l: l.update(key_hex="00"))),
        ("types", "a field without its width", broken(layout, lambda l: l["fields"][0].pop("width"))),
        ("diff", "a record of one file with lines", {"type": "V_FRAME", "index_a": 0,
                                                     "offset_a": 0, "only": "a", "lines": []}),
    ]
    with tempfile.NamedTemporaryFile("w", suffix=".jsonl", encoding="utf-8", delete=False) as f:
        for name, what, line in cases:
            f.write(json.dumps([name, what, compact(line)]) + "\n")
    try:
        code, out = run_validator([f.name, "--expect-invalid"])
    finally:
        os.unlink(f.name)
    check(code == 0, "broken lines against the schemas: exit %d, %s" % (code, out))

    # Values past 2^53 come through jq (which reads every number as a double) unchanged.
    pointers = (COAUTHINFO
                .replace(b"0x00000000(0) NULL",
                         b'0x7FF5A0B1C2D3E4F7(9220452497449280759) "host/srv"')
                .replace(b"00000000(0)\ndwCap", b"8000000000000001(-9223372036854775807)\ndwCap"))
    qword = golden("reg_json_odd.out")
    for what, text, digits in [
            ("a 64-bit build's COAUTHINFO", run(["scan", "-"], pointers)[1], b"7ff5a0b1c2d3e4f7"),
            ("a REG_QWORD past 2^63", qword, b"9223372036854775809")]:
        done = subprocess.run(["jq", "-c", "."], input=text, capture_output=True)
        check(done.returncode == 0 and done.stdout == text and digits in text,
              "%s through jq -c .: exit %d, %r (%r)" % (what, done.returncode, done.stdout, text))


GROUPS = {"commands": run_commands, "json": run_json, "dump": run_dump, "exports": run_exports,
          "jobs": run_jobs, "scanjobs": run_scan_jobs,
          "pager": run_pager, "captions": run_captions, "samples": run_samples,
          "guide": run_guide, "scan": run_scan, "windows": run_windows,
          "progress": run_progress, "follow": run_follow, "schema": run_schema,
          "compressed": run_compressed}


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--qaxdbg", required=True)
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("--reference", help="the dump_reference program")
    parser.add_argument("--print-reference", help="the print_reference program")
    parser.add_argument("--types-reference", help="the types_reference program")
    parser.add_argument("--wine", nargs=1, default=[],
                        help="runs the programs, Windows ones, through this (wine-run.sh)")
    parser.add_argument("--follow-writer",
                        help="the follow_writer program (tests/windows/), for group follow "
                             "under Wine")
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--make-schemas", help="the make_schemas program")
    parser.add_argument("--locked-threads", help="the locked_threads program")
    parser.add_argument("--unlocked-threads", help="the unlocked_threads program")
    parser.add_argument("--schema-python", default="/usr/bin/python3",
                        help="the Python with the jsonschema module that validates the JSON")
    parser.add_argument("groups", nargs="+", choices=sorted(GROUPS))
    ARGS = parser.parse_args()
    ARGS.qaxdbg = os.path.abspath(ARGS.qaxdbg)
    ARGS.source = os.path.abspath(ARGS.source)
    for name in ["reference", "print_reference", "types_reference", "make_schemas",
                 "locked_threads", "unlocked_threads", "follow_writer"]:
        if getattr(ARGS, name):
            setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    if ARGS.wine:
        # The programs write to the checks' own pipes and consoles
        # (wine-run.sh would otherwise pass their output on through tee).
        os.environ["QAXDBG_WINE_STREAM"] = "1"
    for group in ARGS.groups:
        GROUPS[group]()
    validate_json_lines()
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES), file=sys.stderr)
        return 1
    # 77: all that ran passed, and a part was skipped (ctest's SKIP_RETURN_CODE).
    return 77 if SKIPPED else 0


if __name__ == "__main__":
    sys.exit(main())
