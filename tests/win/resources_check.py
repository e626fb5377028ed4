#!/usr/bin/env python3
"""pe_headers' resource check on changed copies of the built plug-in.

    resources_check.py FILE EXPECTED

Each case changes a few bytes of a copy of FILE, where a label, a key's
place or style, a string, the version or a padding byte lie, and compares
the copy with the recording EXPECTED as pe_headers does: a change must fail,
naming the resource and the field with the recorded and the built value,
and give the command that records again; the version's own texts must not.
"""
import contextlib
import io
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import resources  # noqa: E402

ESC_KEY = struct.pack("<IIhhhhH", 0x50010000, 0, 112, 19, 35, 35, 130)
SEVEN_KEY = struct.pack("<IIhhhhH", 0x50010000, 0, 4, 19, 35, 35, 116)
# The last control's text "OK", its extra-byte count, the two zeros that
# align the string block that follows, and that block's first string.
AFTER_TEMPLATE = "OK\0".encode("utf-16-le") + b"\0\0" + b"\0\0" + struct.pack("<H", 7)
NAME = struct.pack("<H", 7) + "Keyvane".encode("utf-16-le")
DESCRIPTION = "Keyvane v".encode("utf-16-le")
COMMAND = "tests/win/pe_headers.sh"


def put(pattern, offset, new):
    """A change: the bytes at offset within the one place that holds pattern become new."""
    def change(image):
        at = image.find(pattern)
        if at < 0 or image.find(pattern, at + 1) >= 0:
            raise AssertionError("expected one %s in the plug-in" % pattern.hex(" "))
        image[at + offset:at + offset + len(new)] = new
    return change


DIALOG = "FAIL resource dialog 1112 "
CASES = [
    # name, change, the FAIL lines expected (none: the check passes)
    ("unchanged", None, []),
    ("ESC relabelled", put(ESC_KEY, 22, "CAN".encode("utf-16-le")),
     [DIALOG + 'control 4 (id 130) text: recorded "ESC", built "CAN"']),
    ("ESC key moved right", put(ESC_KEY, 8, struct.pack("<h", 113)),
     [DIALOG + "control 4 (id 130) x: recorded 112, built 113"]),
    ("7 key's style", put(SEVEN_KEY, 0, struct.pack("<I", 0x50010001)),
     [DIALOG + "control 5 (id 116) style: recorded 0x50010000, built 0x50010001"]),
    ("ESC key's id", put(ESC_KEY, 16, struct.pack("<H", 131)),
     [DIALOG + "control 4 (id 130) id: recorded 130, built 131"]),
    ("plug-in's name", put(NAME, 2 + 2 * 6, "f".encode("utf-16-le")),
     ['FAIL resource string 9 string 128: recorded "Keyvane", built "Keyvanf"']),
    ("padding after the template", put(AFTER_TEMPLATE, 8, b"\x01"),
     ["FAIL section left over at 0x{padding:04x}: not recorded, built 01 00"]),
    ("the version's description", put(DESCRIPTION, len(DESCRIPTION), "X".encode("utf-16-le")), []),
]


def run(expected, path):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        status = resources.compare(expected, path)
    return status, out.getvalue().splitlines()


def main(argv):
    if len(argv) != 3:
        print("usage: resources_check.py FILE EXPECTED", file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        original = f.read()
    # Where the padding lies in the section, for its case's line.
    padding = resources.section_of(argv[1])[0].find(AFTER_TEMPLATE) + 8
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name, change, fails in CASES:
            image = bytearray(original)
            if change:
                change(image)
            path = os.path.join(work, "Keyvane.FMX")
            with open(path, "wb") as f:
                f.write(image)
            status, lines = run(argv[2], path)
            seen = [line for line in lines if line.startswith("FAIL")]
            fails = [line.format(padding=padding) for line in fails]
            problems = []
            if seen != fails:
                problems.append("expected %s, got %s" % (fails or "no FAIL line", seen or "none"))
            if status != (1 if fails else 0):
                problems.append("exit status %d" % status)
            if fails and not any(line.strip().startswith(COMMAND + " ") and
                                 "--record-resources" in line for line in lines):
                problems.append("no command that records again")
            if not fails and not any(line.startswith("ok   resource section") for line in lines):
                problems.append("no ok line")
            if problems:
                failed = 1
                print("FAIL %s: %s" % (name, "; ".join(problems)))
                print("\n".join("    " + line for line in lines))
            else:
                print("ok   %s" % name)
    return failed


if __name__ == "__main__":
    sys.exit(main(sys.argv))
