#!/usr/bin/env python3
"""Makes the sample files of this directory (standard library only).

    examples/generate.py            writes the files next to this script
    examples/generate.py --check    exits 1 when a committed file differs
    examples/generate.py --out DIR  writes them into DIR

Files:
    <TYPE>.bin      records of one type back to back (little-endian, as the
                    interface hands them over): a typical record, one with
                    every bit set, one at the sign boundaries; for `qaxdbg print`
    V_READ.bin      read-data envelopes of every data type: 1 and 2 (frames),
                    3 (error notice), 4 (status change), 7 (time change), and
                    the unknown types 5, 0 and -1
    frames.hex      two frame headers as hex text, for `qaxdbg print --hex`
    sample.reg      a registry file with subkeys and values of several types,
                    for `qaxdbg reg`
"""

import argparse
import os
import struct
import sys

# Each record type: its struct layout (little-endian, no padding: every
# member lies at a multiple of its width) and the values of its samples.
# Repeated members are written "64h" and take a list.

LAYOUTS = {
    "V_FRAME": "<iHHiHHHHHHBBHHH",
    "V_ERR": "<HHiHHi",
    "V_STATUS": "<HBBBBH8i",
    "V_TIME": "<IhH",
    "V_VTIME": "<IhBBIHH",
    "V_VTC": "<ii",
    "V_VTCREG": "<II",
    "VTIMER": "<hh",
    "V_SINF": "<I12h2h2I2I64h64h2Iihh128h2h2hhhhH",
    "V_LOG": "<47I",
    "V_DEFRSC": "<i",
    "V_DEFSC": "<ii",
    "V_RDRSC": "<iiihhihh",
    "V_WRTSC": "<iiii",
    "V_IOR": "<Hh",
    "V_DEBUG": "<HH",
    "QAX_V_TDR": "<64H",
}

SIZES = {name: struct.calcsize(layout) for name, layout in LAYOUTS.items()}
SIZES["V_READ"] = 48


def limits(code):
    """The smallest and largest value of a struct member code."""
    bits = {"b": 8, "B": 8, "h": 16, "H": 16, "i": 32, "I": 32}[code]
    if code.islower():
        return -(1 << (bits - 1)), (1 << (bits - 1)) - 1
    return 0, (1 << bits) - 1


def members(layout):
    """The member codes of a layout, one per value."""
    codes = []
    count = ""
    for c in layout[1:]:
        if c.isdigit():
            count += c
        else:
            codes += [c] * int(count or "1")
            count = ""
    return codes


def pack(name, values):
    return struct.pack(LAYOUTS[name], *values)


def pattern(name, which):
    """Sample values for every member: 'typical', 'ones' or 'signs'."""
    values = []
    for i, code in enumerate(members(LAYOUTS[name])):
        low, high = limits(code)
        if which == "typical":
            values.append((i * 37 + 5) % min(high, 1000))
        elif which == "ones":
            values.append(-1 if low < 0 else high)
        else:  # the sign boundaries: the lowest negative, the top bit of unsigned
            values.append(low if low < 0 else (high + 1) // 2)
    return values


# A frame header as a station sends it.
TYPICAL_FRAME = [42, 0x1234, 500, 0, 0x0102, 0x0305, 64, 0x8000,
                 0xBEEF, 0xFFFF, 0x11, 0x80, 7, 0x0A01, 16]


def records(name):
    if name == "V_FRAME":
        typical = pack(name, TYPICAL_FRAME)
    else:
        typical = pack(name, pattern(name, "typical"))
    return [typical, pack(name, pattern(name, "ones")), pack(name, pattern(name, "signs"))]


def envelope(data_type, carried=b""):
    head = struct.pack("<ii", data_type, 0)
    return head + carried + bytes(40 - len(carried))


def envelopes():
    frame, ones_frame, _ = records("V_FRAME")
    return b"".join([
        envelope(1, frame),
        envelope(2, ones_frame),
        envelope(3, records("V_ERR")[0]),
        envelope(4, records("V_STATUS")[0]),
        envelope(7, pack("V_VTC", [-2147483648, -1])),
        envelope(5, bytes(range(1, 41))),
        envelope(0),
        struct.pack("<ii", -1, -1) + bytes(40),
    ])


def hex_text():
    """Two frame headers: a C array, then plain pairs (both forms --hex reads)."""
    first, second, _ = records("V_FRAME")
    lines = []
    for i in range(0, len(first), 8):
        lines.append(", ".join("0x%02X" % b for b in first[i:i + 8]) + ",")
    for i in range(0, len(second), 16):
        lines.append(" ".join("%02x" % b for b in second[i:i + 16]))
    return ("\n".join(lines) + "\n").encode("ascii")


REGISTRY = r"""Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\QaxDbg\Sample]
"Station"="STN-01"
"Bus"=dword:00000001
"Key"=hex:00,7f,ff,10
"Empty"=hex:
"Path"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00

[HKEY_CURRENT_USER\Software\QaxDbg\Sample\Timers]
"A-Timer"=dword:000001f4

[HKEY_CURRENT_USER\Software\QaxDbg\Sample\Stations]
"Master"="STN-00"
"""


def files():
    out = {}
    for name in LAYOUTS:
        data = b"".join(records(name))
        assert len(data) == 3 * SIZES[name], name
        out[name + ".bin"] = data
    out["V_READ.bin"] = envelopes()
    out["frames.hex"] = hex_text()
    out["sample.reg"] = REGISTRY.replace("\n", "\r\n").encode("ascii")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--check", action="store_true",
                        help="compare with the files in --out instead of writing them")
    args = parser.parse_args()
    stale = []
    for name, data in sorted(files().items()):
        path = os.path.join(args.out, name)
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("generate.py: out of date: " + " ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
