#!/usr/bin/env python3
"""Makes the seed corpus of the fuzz targets from the sample files of
examples/ (standard library only).

    fuzz/make_corpus.py     writes fuzz/corpus/<target>/ anew

Each seed is laid out as its target reads its input (see the head comment of
fuzz/<target>.cpp). The files are committed; run this again when the samples
change.
"""

import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")
CORPUS = os.path.join(HERE, "corpus")


def sample(name):
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def dump_text(data, address, line_end=b"\n"):
    """The hex dump's layout: address, ten spaces, the hex area padded to 45
    columns, the characters."""
    out = b""
    for at in range(0, len(data), 16):
        chunk = data[at:at + 16]
        hex_area = ""
        for j, byte in enumerate(chunk):
            if j and j % 2 == 0:
                hex_area += " "
            if j == 8:
                hex_area += " "
            hex_area += "%02X" % byte
        chars = "".join(chr(b) if 0x20 <= b < 0x7F else "." for b in chunk)
        line = "%08X" % ((address + at) & 0xFFFFFFFF) + " " * 10 + hex_area.ljust(45) + chars
        out += line.encode("ascii") + line_end
    return out


def print_seeds():
    seeds = {}
    for file in sorted(os.listdir(EXAMPLES)):
        if file.endswith(".bin"):
            name = file[:-4]
            # name, zero, choices (raw bytes), skip 0, count 0 (all)
            seeds[name.lower()] = name.encode() + b"\0" + bytes([0, 0, 0]) + sample(file)
    frames = sample("frames.hex")
    seeds["v_frame_hex"] = b"V_FRAME\0" + bytes([1, 0, 0]) + frames
    seeds["v_frame_hex_skip"] = b"V_FRAME\0" + bytes([1, 3, 1]) + frames
    # Envelopes after a skip, three of them, the last one cut short.
    seeds["v_read_skip_count"] = b"V_READ\0" + bytes([0, 48, 3]) + sample("V_READ.bin")[:-5]
    return seeds


def hex_text_seeds():
    frame = sample("V_FRAME.bin")
    prompt = b"<[enter]:continue [q]:quit> : "
    return {
        "frames_hex": b"\x00" + sample("frames.hex"),
        "dump": b"\x07" + dump_text(frame, 0x00401000),
        "dump_crlf": b"\x3c" + dump_text(frame, 0xFFFFFFF0, b"\r\n"),
        "dump_paged": b"\x01" + dump_text(frame[:16], 0) + prompt + b"\r" + dump_text(frame[16:], 16),
        "tokens": b"\x10" + b"0x2A, 0x00 0x00 0x00\n3412f401\n\tff,FF\r# note\n\n0x0\n",
        "od": b"\x03" + b"000000 05 00 2a 00\n000004\n",
        "bad_digit": b"\x05" + b"0x2A 0x0G\n",
    }


def text_source_seeds():
    log = dump_text(sample("V_FRAME.bin"), 0, b"\r\n").decode()
    return {
        "utf16le": b"\x07\xff\xfe" + log.encode("utf-16-le"),
        "utf16be": b"\x3c\xfe\xff" + ("\u65e5\u672c \U0001f600\n" + log).encode("utf-16-be"),
        "utf8_mark": b"\x01\xef\xbb\xbf" + log.encode(),
        "bytes": b"\x05" + sample("V_FRAME.bin"),
        "lone_surrogate": b"\x02\xff\xfe" + "ab\ncd".encode("utf-16-le") + b"\x3d\xd8x\x00",
        "odd_end": b"\x09\xfe\xff" + "ab\n".encode("utf-16-be") + b"\x00",
    }


def dump_seeds():
    def seed(address, choices, data):
        return struct.pack("<I", address) + bytes([choices]) + data

    return {
        "frame": seed(0x00401000, 0, sample("V_FRAME.bin")),
        "sinf_wrapping": seed(0xFFFFFFF8, 0x81, sample("V_SINF.bin")[:300]),
        "read_short_line": seed(0, 0x11, sample("V_READ.bin")[:41]),
        "all_bytes": seed(0x10, 0x20, bytes(range(256))),
    }


def scan_seeds():
    """Logs: what `qaxdbg print` and `qaxdbg dump` write for the samples (the
    tool's golden outputs), and a log that mixes them with a
    program's own lines, CRLF, a page prompt, a cut block and times."""
    expected = os.path.join(HERE, "..", "tests", "golden")
    seeds = {}
    for file in sorted(os.listdir(expected)):
        if file.startswith(("print_", "dump_")) and file.endswith(".out"):
            with open(os.path.join(expected, file), "rb") as f:
                seeds[file[:-4].lower()] = f.read()
    frame = seeds["print_v_frame"]
    prompt = b"<[enter]:continue [q]:quit> : "
    dump = dump_text(sample("V_FRAME.bin"), 0x00401000)
    second = dump.index(b"\n") + 1
    seeds["mixed_log"] = (b"app started\n" + frame.replace(b"\n", b"\r\n") +
                          dump[:second] + prompt + b"\r" + dump[second:] +
                          frame[:frame.index(b"dest STN")] +
                          b"2024/03/15 Fri 09:07:05 sent\n2024/03/15 (?9)\n09:07:05.042")
    # A V_VTIME cut before a V_VTC, a prompt left standing where the reader
    # quit, a record printed right after a time on its line.
    def lines(name, first, last):
        return b"".join(seeds[name].splitlines(keepends=True)[first:last])
    seeds["cut_and_glued"] = (lines("print_v_vtime", 1, 5) + lines("print_v_vtc", 1, 3) +
                              dump[:second] + prompt + lines("print_v_time", 1, 4) +
                              b"2024/03/15 Fri 09:07:05" + lines("print_v_time", 1, 4))
    # What follows a time on its line: a dump whose address begins with
    # digits, another time, text; one-line records damaged after their label.
    defrsc = lines("print_v_defrsc", 1, 2)
    seeds["times_run_on"] = (b"2024/03/15 Fri 09:07:05" + dump.replace(b"00401", b"00001") +
                             b"2024/03/15 Fri 09:07:45" + dump.replace(b"00401", b"1A001") +
                             b"09:07:45.619" + dump.replace(b"00401", b"14A01") +
                             b"2024/03/15 Fri 09:07:4509:07:45.61912:00:00.000 sent\n" +
                             defrsc.replace(b")\n", b") \n") + defrsc.replace(b")\n", b"\n") +
                             defrsc[:-1] + defrsc + defrsc[:20] + b"\n")
    seeds["coauthinfo"] = (
        b"dwAuthnSvc           : 0x0000000A(10) RPC_C_AUTHN_WINNT\n"
        b"dwAuthzSvc           : 0x00000000(0) RPC_C_AUTHZ_NONE\n"
        b"pwszServerPrincName  : 0x0804A0B0(134521008) \"host/server\"\n"
        b"dwAuthnLevel         : ???????? 0x00000009(9)\n"
        b"dwImpersonationLevel : 0x00000009(9) ????????\n"
        b"pAuthIdentityData    : 00000000(0)\n"
        b"dwCapabilities       : 00000000(0)\n")
    # Its first line damaged, and a label inside: blocks without their heads.
    seeds["coauthinfo_headless"] = (b" " + seeds["coauthinfo"] +
                                    seeds["coauthinfo"].replace(b"dwAuthnLevel ", b"dwAuthnLevl "))
    return seeds


def seams_seeds():
    """Logs cut into chunks: a header of cuts (their number, then two bytes
    each), the lines a chunk's scan reads past its chunk and the chunks the
    join's own scan may pass, then the log; long enough logs (more lines
    than the scanner's window) that the chunks' scans are cut short and
    the join scans on across seams."""
    scans = scan_seeds()

    def seed(cuts, seam_lines, rescan_chunks, log):
        return (bytes([len(cuts)]) + b"".join(struct.pack("<H", c) for c in cuts) +
                bytes([seam_lines, rescan_chunks]) + log)

    dump = dump_text(sample("V_FRAME.bin")[:32], 0)
    defrsc = b"bno             : 0x00000005(5)\n"
    many = scans["print_v_sinf"] * 2 + scans["mixed_log"] * 10 + scans["dump_v_sinf_part"]
    return {
        "mixed_few_cuts": seed([100, 900, 2000], 4, 1, scans["mixed_log"] * 3),
        "coauthinfo": seed([150, 600], 2, 2, scans["coauthinfo_headless"] * 4),
        "long_sinf_and_dumps": seed([5000, 20000, 40000, 60000], 8, 1, many),
        # The first dump after a date on its line, later two dumps from 0.
        "first_dump_after_date": seed([300, 3000, 30000], 2, 2,
                                      b"2024/03/15 Fri" + dump + b"app: step\n" * 2000 +
                                      (dump * 2 + b"app: step\n" * 20) * 20),
        "one_line_records": seed([1000, 17000, 33000, 49000], 3, 3, defrsc * 3000),
    }


def reg_seeds():
    text = sample("sample.reg")
    v5 = text.decode("utf-8")
    v4 = v5.replace("Windows Registry Editor Version 5.00", "REGEDIT4", 1)
    changes = (
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\QaxDbg\\A\\B]\r\n"
        "@=\"default \\\"quoted\\\" \\\\ back\"\r\n"
        "\"Multi\"=hex(7):41,00,00,00,42,00,00,00,00,00\r\n"
        "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,\\\r\n"
        "  10,11,12\r\n"
        "\"Gone\"=-\r\n\r\n"
        "; a comment\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\QaxDbg\\A\\B]\r\n"
        "[HKEY_USERS\\.DEFAULT\\QaxDbg]\r\n"
        "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    )
    return {
        "sample_utf8": text,
        "sample_utf16": b"\xff\xfe" + v5.replace("\n", "\r\n").encode("utf-16-le"),
        "sample_regedit4": v4.encode("latin-1"),
        "changes": b"\xff\xfe" + changes.encode("utf-16-le"),
        "bad_line": b"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=dword:xyz\n",
    }


def main():
    targets = {
        "print": print_seeds(),
        "hex_text": hex_text_seeds(),
        "dump": dump_seeds(),
        "reg_import": reg_seeds(),
        "scan": scan_seeds(),
        "seams": seams_seeds(),
        "text_source": text_source_seeds(),
    }
    for target, seeds in targets.items():
        folder = os.path.join(CORPUS, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        print("%s: %d seeds" % (target, len(seeds)))


if __name__ == "__main__":
    main()
