#!/usr/bin/env python3
"""The hex dump's paging on a real pseudo-terminal.

    paging_pty_test.py DRIVER CASE     run one case (the names: --list)
    paging_pty_test.py DRIVER all      run every case

DRIVER is dump_paging_driver (LINES PAGING [FILE]). A case starts it with a
pseudo-terminal as its controlling terminal, waits for each prompt and for the
terminal to be switched to key-at-a-time input without echo (which shows that
the dump is waiting in its key read), types a key and compares every byte the
terminal or the output file received with the expected dump, which this script
computes on its own. Every wait is bounded; a case that hangs fails. Where no
pseudo-terminal can be opened (a chroot without /dev/pts) a case is skipped,
with exit status 77, and says why.
"""

import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time

PROMPT = b"<[enter]:continue [q]:quit> : "
TIMEOUT = 10.0  # seconds for any one wait
QUIET = 0.3  # seconds of silence that show the dump is waiting


class Failure(Exception):
    pass


class NoTerminal(Exception):
    """No pseudo-terminal can be had here (a chroot without /dev/pts)."""


def line(number):
    """Dump line `number` of the driver's bytes 0x00, 0x01, ... at address 0."""
    chunk = bytes((number * 16 + j) & 0xFF for j in range(16))
    pairs = [chunk[k:k + 2].hex().upper() for k in range(0, 16, 2)]
    hex_area = " ".join(pairs[:4]) + "  " + " ".join(pairs[4:])
    chars = "".join(chr(b) if 0x20 <= b <= 0x7E else "." for b in chunk)
    address = (number * 16) & 0xFFFFFFFF
    return f"{address:08X}          {hex_area}     {chars}\n".encode("ascii")


def lines(first, last):
    return b"".join(line(n) for n in range(first, last))


def on_terminal(data):
    """What the terminal receives for data written by the program (ONLCR)."""
    return data.replace(b"\n", b"\r\n")


def paged(total, answered):
    """A paged dump of `total` lines as the program writes it, when the first
    `answered` prompts got a key other than "q": it ends at the next prompt,
    or with the last line when no prompt is left."""
    out = b""
    for number in range(total):
        out += line(number)
        if number > 0 and number % 16 == 0:
            out += PROMPT
            if answered == 0:
                return out
            answered -= 1
            out += b"\r"
    return out


def check(what, actual, expected):
    if actual != expected:
        raise Failure(f"{what} differs\n  expected {len(expected)} bytes: {expected[-200:]!r}\n"
                      f"  actual   {len(actual)} bytes: {actual[-200:]!r}")


STARTED = []  # every Terminal, so that a failed case leaves no driver behind


class Terminal:
    """The driver running with a pseudo-terminal as its controlling terminal."""

    def __init__(self, argv, stdout_path=None, background=False, env=None):
        self.output = b""
        self.eof = False
        try:
            pid, fd = pty.fork()
        except OSError as error:
            raise NoTerminal(error) from error
        if pid == 0:  # the child: a session leader on the terminal
            try:
                # As a shell starts a foreground job: the terminal's signals
                # at their defaults, even when this script runs with them
                # ignored (a background job of a shell without job control).
                for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGTSTP):
                    signal.signal(number, signal.SIG_DFL)
                if stdout_path is not None:
                    target = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
                    os.dup2(target, 1)
                    os.close(target)
                if background:
                    # The driver runs in a process group of its own, not the
                    # terminal's foreground group: a background job.
                    job = os.fork()
                    if job == 0:
                        os.setpgid(0, 0)
                        os.execv(argv[0], argv)
                    _, status = os.waitpid(job, 0)
                    os._exit(os.waitstatus_to_exitcode(status) & 0xFF)
                os.execve(argv[0], argv, os.environ if env is None else env)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.status = None
        STARTED.append(self)

    def stop(self):
        """Ends the driver if a failed check left it running."""
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
            self.status = -signal.SIGKILL
        try:
            os.close(self.fd)
        except OSError:
            pass

    def _read_some(self, timeout):
        if self.eof:
            return False
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # EIO: the terminal's other side is closed
            data = b""
        if not data:
            self.eof = True
            return False
        self.output += data
        return True

    def read_until(self, expected):
        """Reads until the output starts with `expected` (what the terminal
        shows); fails as soon as it cannot."""
        deadline = time.monotonic() + TIMEOUT
        while not self.output.startswith(expected):
            if not expected.startswith(self.output) or self.eof:
                check("terminal output", self.output, expected)
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"timed out waiting for the output {expected[-80:]!r}, "
                              f"got {self.output[-80:]!r}")
            self._read_some(left)

    def read_through(self, expected, start):
        """Reads until `expected` appears at or after `start` in the output;
        returns the position just after it."""
        deadline = time.monotonic() + TIMEOUT
        while self.output.find(expected, start) < 0:
            left = deadline - time.monotonic()
            if left <= 0 or self.eof:
                raise Failure(f"never got {expected[-80:]!r}; got {self.output[start:][-200:]!r}")
            self._read_some(left)
        return self.output.find(expected, start) + len(expected)

    def key_mode(self):
        attributes = termios.tcgetattr(self.fd)
        return attributes[3] & (termios.ICANON | termios.ECHO)

    def wait_for_key_read(self):
        """Waits until the terminal takes single keys without echo: the dump
        is in its key read."""
        deadline = time.monotonic() + TIMEOUT
        while self.key_mode() != 0:
            if time.monotonic() > deadline:
                raise Failure("the terminal never went into key-at-a-time mode")
            self._read_some(0.01)

    def expect_quiet(self):
        """Nothing more arrives for a while: the dump waits for a key."""
        before = len(self.output)
        end = time.monotonic() + QUIET
        while time.monotonic() < end:
            self._read_some(end - time.monotonic())
        if len(self.output) != before or self.eof:
            raise Failure(f"output went on without a key: {self.output[before:][:80]!r}")

    def settle(self):
        """Reads until nothing more arrives for a while (what another program,
        such as a shell, is still writing)."""
        deadline = time.monotonic() + TIMEOUT
        while self._read_some(QUIET):
            if time.monotonic() > deadline:
                raise Failure(f"the output never stopped: {self.output[-80:]!r}")

    def type(self, keys):
        os.write(self.fd, keys)

    def finish(self):
        """Reads to the end, waits for the driver and returns its exit code."""
        deadline = time.monotonic() + TIMEOUT
        while not self.eof and time.monotonic() < deadline:
            self._read_some(deadline - time.monotonic())
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
                break
            time.sleep(0.01)
        if self.status is None:
            raise Failure("the driver did not finish in time")
        # The terminal outlives the driver: its settings must be as before.
        restored = self.key_mode() == (termios.ICANON | termios.ECHO)
        if not restored:
            raise Failure("the terminal settings were not restored after the key read")
        if self.status != 0:
            raise Failure(f"the driver exited with {self.status}")
        return self.output


def answer_prompts(term, total, keys):
    """Answers the prompts of a `total`-line dump with `keys`, one each: at
    each prompt the output must stop, with the dump waiting in its key read."""
    for answered, key in enumerate(keys):
        expected = on_terminal(paged(total, answered))
        term.read_until(expected)
        term.wait_for_key_read()
        term.expect_quiet()
        check("terminal output at a prompt", term.output, expected)
        term.type(key)


# ---- The cases: every function case_NAME is one check ----

def case_enter_40_lines(driver):
    """17 lines, prompt, 16 lines, prompt, the last 7 lines."""
    term = Terminal([driver, "40", "1"])
    answer_prompts(term, 40, [b"\r", b"\r"])
    check("terminal output", term.finish(),
          on_terminal(lines(0, 17) + PROMPT + b"\r" + lines(17, 33) + PROMPT + b"\r"
                      + lines(33, 40)))


def quit_at_first_prompt(driver, key):
    term = Terminal([driver, "40", "1"])
    answer_prompts(term, 40, [key])
    check("terminal output", term.finish(), on_terminal(lines(0, 17)) + PROMPT)


def case_quit_q(driver):
    """"q" at the first prompt: 17 lines, the prompt, nothing more."""
    quit_at_first_prompt(driver, b"q")


def case_quit_capital_q(driver):
    """"Q" at the first prompt: 17 lines, the prompt, nothing more."""
    quit_at_first_prompt(driver, b"Q")


def case_exactly_17_lines(driver):
    """The prompt follows the last line; "\\r" is the last byte written."""
    term = Terminal([driver, "17", "1"])
    answer_prompts(term, 17, [b" "])
    out = term.finish()
    check("terminal output", out, on_terminal(lines(0, 17)) + PROMPT + b"\r")


def case_sixteen_lines_no_prompt(driver):
    term = Terminal([driver, "16", "1"])
    check("terminal output", term.finish(), on_terminal(lines(0, 16)))


def case_escape_sequence_answers_one_prompt(driver):
    """An arrow key (three bytes) answers one prompt; the next one waits."""
    term = Terminal([driver, "40", "1"])
    answer_prompts(term, 40, [b"\x1b[A", b"q"])
    check("terminal output", term.finish(),
          on_terminal(lines(0, 17) + PROMPT + b"\r" + lines(17, 33)) + PROMPT)


def case_paging_off_on_stdout(driver):
    """Paging 0: no prompt, no wait."""
    term = Terminal([driver, "40", "0"])
    check("terminal output", term.finish(), on_terminal(lines(0, 40)))


def case_paging_on_file_stream(driver):
    """A file stream is not standard output: no prompt, no wait."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "dump.txt")
        term = Terminal([driver, "40", "1", path])
        check("terminal output", term.finish(), b"")
        with open(path, "rb") as f:
            check("file", f.read(), lines(0, 40))


def case_stdout_redirected_to_file(driver):
    """The prompts go into the file; the keys come from the terminal."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "stdout.txt")
        term = Terminal([driver, "40", "1"], stdout_path=path)

        def wait_for_file(expected):
            deadline = time.monotonic() + TIMEOUT
            while True:
                try:
                    with open(path, "rb") as f:
                        content = f.read()
                except FileNotFoundError:  # not yet opened by the child
                    content = b""
                if content == expected:
                    return
                if not expected.startswith(content) or time.monotonic() > deadline:
                    check("file", content, expected)
                time.sleep(0.01)

        for answered in range(2):
            # The prompt is in the file before the key read starts.
            wait_for_file(paged(40, answered))
            term.wait_for_key_read()
            term.type(b"\r")
        check("terminal output", term.finish(), b"")
        wait_for_file(paged(40, 2))


def case_no_terminal(driver):
    """Without a controlling terminal the key read gives up at once."""
    try:
        result = subprocess.run([driver, "40", "1"], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the dump waited without a terminal") from None
    if result.returncode != 0:
        raise Failure(f"the driver exited with {result.returncode}: {result.stderr!r}")
    check("output", result.stdout, paged(40, 2))


def case_background_job(driver):
    """A background process group neither stops nor waits at the terminal."""
    term = Terminal([driver, "40", "1"], background=True)
    check("terminal output", term.finish(), on_terminal(paged(40, 2)))


def restored(term, what):
    """The terminal takes lines with echo again, as before the key read."""
    if term.key_mode() != (termios.ICANON | termios.ECHO):
        raise Failure(f"{what}: the terminal was left without echo or canonical input")


def case_signal_keys_restore_terminal(driver):
    """Ctrl-C or Ctrl-\\ at a prompt: the driver ends by that signal, and a
    shell that traps it goes on with the terminal as it was (stty -a)."""
    script = 'trap : INT QUIT; ulimit -c 0; "$0" 40 1; echo "status $?"; stty -a; echo end'
    for key, number in ((b"\x03", signal.SIGINT), (b"\x1c", signal.SIGQUIT)):
        term = Terminal(["/bin/sh", "-c", script, driver])
        answer_prompts(term, 40, [key])
        out = term.finish()
        status = f"status {128 + number}\r\n".encode()
        if status not in out:
            raise Failure(f"key {key!r}: expected {status!r} after the driver, got {out[-300:]!r}")
        words = out[out.index(status):].replace(b";", b" ").split()
        for flag in (b"icanon", b"echo", b"isig"):
            if flag not in words:
                raise Failure(f"key {key!r}: stty -a shows no {flag!r}: {out[-400:]!r}")


def case_suspend_key_then_fg(driver):
    """Ctrl-Z at a prompt stops the driver with the terminal restored for the
    shell; after fg the prompt takes single keys without echo again."""
    # An interactive shell with job control that reads its lines in the
    # terminal's own canonical mode (no line editor of its own).
    shell = (["/usr/bin/dash", "-i"] if os.path.exists("/usr/bin/dash") else
             ["/bin/bash", "--norc", "--noprofile", "--noediting", "-i"])
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PS1": "shell> ", "TERM": "dumb"}
    term = Terminal(shell, env=env)
    at = term.read_through(b"shell> ", 0)
    term.type(f"'{driver}' 40 1\n".encode())
    at = term.read_through(on_terminal(lines(0, 17)) + PROMPT, at)
    term.wait_for_key_read()
    term.expect_quiet()
    term.type(b"\x1a")
    at = term.read_through(b"shell> ", at)
    term.expect_quiet()
    restored(term, "at the shell's prompt after Ctrl-Z")
    term.type(b"fg\n")
    term.wait_for_key_read()
    term.settle()  # the shell's echo of "fg" and the job's name
    at = len(term.output)
    term.type(b"\r")
    expected = on_terminal(b"\r" + lines(17, 33)) + PROMPT
    term.read_through(expected, at)
    check("output after fg and Enter", term.output[at:], expected)
    term.wait_for_key_read()
    term.expect_quiet()
    at = len(term.output)
    term.type(b"q")
    term.read_through(b"shell> ", at)
    check("output after q", term.output[at:], b"shell> ")
    restored(term, "at the shell's prompt after q")
    term.type(b"exit\n")
    term.finish()


CASES = {name[len("case_"):]: f for name, f in sorted(globals().items())
         if name.startswith("case_")}


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        print("\n".join(CASES))
        return 0
    if len(argv) != 3 or (argv[2] != "all" and argv[2] not in CASES):
        print(__doc__.strip(), file=sys.stderr)
        print("cases: " + " ".join(CASES), file=sys.stderr)
        return 2
    driver = os.path.abspath(argv[1])
    if not os.access(driver, os.X_OK):
        print(f"{driver}: no such program", file=sys.stderr)
        return 2
    names = list(CASES) if argv[2] == "all" else [argv[2]]
    failed = 0
    skipped = 0
    for name in names:
        try:
            CASES[name](driver)
            print(f"ok   {name}")
        except Failure as failure:
            failed += 1
            print(f"FAIL {name}: {failure}")
        except NoTerminal as reason:
            skipped += 1
            print(f"SKIP {name}: no pseudo-terminal can be opened here ({reason})")
        finally:
            while STARTED:
                STARTED.pop().stop()
    # 77: every case that did not pass was skipped (ctest's SKIP_RETURN_CODE).
    return 1 if failed else 77 if skipped else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
