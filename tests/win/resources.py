#!/usr/bin/env python3
"""The resource section of a built 32-bit DLL, decoded one field a line.

    resources.py decode FILE              print the decoded section
    resources.py compare EXPECTED FILE    compare it with a recording

Every byte of the section is accounted for: the directory tables and
entries, the data entries, and each resource's data, decoded by type (the
string table's entries, the dialog template's header and controls, the
version block's fixed part and values); any other type is written as hex.
A byte the decoder does not understand, or one left over, becomes a line of
its own, so that the comparison stays exact. What the version decides (the
version block's numbers, the three texts made from the version and the
lengths that follow from them) is written as @VERSION@: frame_tests_version
checks those field by field, and the lengths here are checked against the
values they measure instead.

Beside the decoded fields, each resource's data has a line of its SHA-256
(the version block's without the version's own bytes) and so have the
directory tables: a changed byte fails the comparison even where the
decoder would read past it.

A line is "WHERE FIELD: VALUE"; the comparison matches lines by what comes
before the first ": ", a control's "(id N)" aside, and names each field
that changed with its recorded and built values.
"""
import hashlib
import os
import re
import shlex
import struct
import sys

VERSION = "@VERSION@"
# The texts of the version block that the version makes.
VERSION_TEXTS = {"FileDescription", "FileVersion", "ProductVersion"}
TYPES = {1: "cursor", 2: "bitmap", 3: "icon", 4: "menu", 5: "dialog", 6: "string",
         9: "accelerators", 10: "data", 12: "cursor group", 14: "icon group",
         16: "version", 24: "manifest"}
ATOMS = {0x80: "button", 0x81: "edit", 0x82: "static", 0x83: "listbox",
         0x84: "scrollbar", 0x85: "combobox"}
DS_SETFONT = 0x40
MAX_DIFFERENCES = 40


class Fault(Exception):
    pass


def quote(text):
    out = []
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif " " <= c < "\x7f":
            out.append(c)
        else:
            out.append("\\u%04x" % ord(c))
    return '"' + "".join(out) + '"'


def section_of(path):
    """The resource section's bytes (as the data directory bounds it) and its RVA."""
    with open(path, "rb") as f:
        image = f.read()
    try:
        (pe,) = struct.unpack_from("<I", image, 0x3C)
        if image[pe:pe + 4] != b"PE\0\0":
            raise Fault("%s: no PE signature" % path)
        sections, optional_size = struct.unpack_from("<2xH12xH", image, pe + 4)
        optional = pe + 24
        if struct.unpack_from("<H", image, optional)[0] != 0x10B:
            raise Fault("%s: not a 32-bit image" % path)
        (directories,) = struct.unpack_from("<I", image, optional + 92)
        if directories < 3:
            raise Fault("%s: no resource directory entry" % path)
        rva, size = struct.unpack_from("<II", image, optional + 96 + 2 * 8)
        table = optional + optional_size
        for i in range(sections):
            vsize, vaddr, raw_size, raw = struct.unpack_from("<IIII", image, table + 40 * i + 8)
            if vaddr <= rva and rva + size <= vaddr + max(vsize, raw_size):
                start = raw + rva - vaddr
                data = image[start:start + size]
                if len(data) != size:
                    raise Fault("%s: the resource section runs past the file" % path)
                return data, rva
    except struct.error:
        raise Fault("%s: the headers run past the file" % path)
    raise Fault("%s: no section holds the resource directory" % path)


class Decoder:
    def __init__(self, data, rva):
        self.data = data
        self.rva = rva
        self.used = bytearray(len(data))
        self.lines = []
        # The version's own bytes in the version block, (start, end).
        self.version_spans = []

    def line(self, where, field, value):
        self.lines.append("%s %s: %s" % (where, field, value))

    def take(self, at, n, what):
        """The n bytes at offset at, marked as understood."""
        if at < 0 or at + n > len(self.data):
            raise Fault("%s at 0x%04x runs past the section's %d bytes" % (what, at, len(self.data)))
        self.used[at:at + n] = b"\1" * n
        return self.data[at:at + n]

    def unpack(self, fmt, at, what):
        return struct.unpack("<" + fmt, self.take(at, struct.calcsize("<" + fmt), what))

    def utf16(self, at, n, what):
        return self.take(at, 2 * n, what).decode("utf-16-le", "replace")

    def zstring(self, at, end, what):
        """A NUL-terminated UTF-16 string before end: (text, offset after it)."""
        text = []
        while True:
            if at + 2 > end:
                raise Fault("%s at 0x%04x has no end" % (what, at))
            (c,) = self.unpack("H", at, what)
            at += 2
            if c == 0:
                return "".join(map(chr, text)), at
            text.append(c)

    # ---- The directory tree ----

    def directory(self, at, path, seen):
        if at in seen:
            raise Fault("directory at 0x%04x reached twice" % at)
        seen.add(at)
        chars, stamp, major, minor, named, ids = self.unpack("IIHHHH", at, "directory")
        self.line("directory", path or "(root)",
                  "at 0x%04x, characteristics %d, time stamp %d, version %d.%d"
                  % (at, chars, stamp, major, minor))
        entries = []
        for i in range(named + ids):
            name, target = self.unpack("II", at + 16 + 8 * i, "directory entry")
            if name & 0x80000000:
                o = name & 0x7FFFFFFF
                (n,) = self.unpack("H", o, "entry name")
                label = quote(self.utf16(o + 2, n, "entry name"))
            else:
                label = name
            entries.append((label, target))
        return entries

    def walk(self):
        seen = set()
        resources = []
        for type_id, type_at in self.directory(0, "", seen):
            type_name = TYPES.get(type_id, "type %s" % (type_id,))
            for name, name_at in self.subdirectory(type_at, type_name, seen):
                languages = self.subdirectory(name_at, "%s %s" % (type_name, name), seen)
                for language, entry_at in languages:
                    if entry_at & 0x80000000:
                        raise Fault("%s %s: a directory where a language's data belongs"
                                    % (type_name, name))
                    where = "resource %s %s" % (type_name, name)
                    if len(languages) > 1:
                        where += " language 0x%04x" % language
                    resources.append((type_id, where, language, entry_at))
        # The data follow the directories and the data entries, each at the
        # end of the part before it rounded up to 8, as both linkers lay
        # them out: a block that grows moves the later ones, which is no
        # change of theirs.
        if resources:
            first_entry = min(entry_at for _, _, _, entry_at in resources)
            self.line("directory", "tables' sha256", hashlib.sha256(self.data[:first_entry]).hexdigest())
        entries = [self.unpack("IIII", entry_at, "data entry") for _, _, _, entry_at in resources]
        previous_end = max(i for i, used in enumerate(self.used) if used) + 1
        gaps = hashlib.sha256()
        for (type_id, where, language, entry_at), entry in zip(resources, entries):
            at = entry[0] - self.rva
            gaps.update(self.data[previous_end:max(previous_end, at)] + b"|")
            previous_end = self.resource(type_id, where, language, entry_at, entry, previous_end)
        # The bytes between the parts, which align each part: any of them
        # changed fails too. Those after the last part, as many as its
        # length leaves, are left over above when they are not zeros.
        self.line("section", "gaps' sha256", gaps.hexdigest())

    def subdirectory(self, target, path, seen):
        if not target & 0x80000000:
            raise Fault("%s: data where a directory belongs" % path)
        return self.directory(target & 0x7FFFFFFF, path, seen)

    def resource(self, type_id, where, language, entry_at, entry, previous_end):
        data_rva, size, codepage, reserved = entry
        at = data_rva - self.rva
        packed = (previous_end + 7) & ~7
        self.line(where, "language", "0x%04x" % language)
        self.line(where, "data entry", "at 0x%04x, code page %d, reserved %d"
                  % (entry_at, codepage, reserved))
        self.line(where, "data size", VERSION if type_id == 16 else "%d bytes" % size)
        self.line(where, "data at", "after the part before, at a multiple of 8" if at == packed else
                  "0x%04x, the part before ending at 0x%04x" % (at, previous_end))
        if at < 0 or at + size > len(self.data):
            raise Fault("%s: %d bytes at 0x%04x run past the section" % (where, size, at))
        self.version_spans = []
        decode = {5: self.dialog, 6: self.strings, 16: self.version}.get(type_id, self.raw)
        try:
            end = decode(where, at, at + size)
        except Fault as fault:
            self.line(where, "not understood", str(fault))
            end = at + size
            self.raw(where, at, at + size)
        if end != at + size:
            self.line(where, "left over", "%d bytes after the decoded fields" % (at + size - end))
        self.line(where, "sha256" if not self.version_spans else
                  "sha256, the version's own bytes left out", self.digest(at, at + size))
        return at + size

    def digest(self, at, end):
        """The SHA-256 of the bytes from at to end, each of the version's own spans as one mark."""
        h = hashlib.sha256()
        for start, stop in sorted(self.version_spans):
            h.update(self.data[at:start])
            h.update(VERSION.encode())
            at = stop
        h.update(self.data[at:end])
        return h.hexdigest()

    def raw(self, where, at, end):
        for o in range(at, end, 16):
            self.line(where, "bytes +%04x" % (o - at), self.take(o, min(16, end - o), "data").hex(" "))
        return end

    # ---- The string table: sixteen counted strings a block ----

    def strings(self, where, at, end):
        block = int(where.split()[2])
        undefined = []
        for i in range(16):
            ident = (block - 1) * 16 + i
            (n,) = self.unpack("H", at, "string length")
            if at + 2 + 2 * n > end:
                raise Fault("string %d runs past the block" % ident)
            text = self.utf16(at + 2, n, "string")
            at += 2 + 2 * n
            if n:
                self.line(where, "string %d" % ident, quote(text))
            else:
                undefined.append(str(ident))
        self.line(where, "undefined", " ".join(undefined) or "none")
        return at

    # ---- The dialog template ----

    def name_or_ordinal(self, at, end, what):
        (first,) = self.unpack("H", at, what)
        if first == 0xFFFF:
            (n,) = self.unpack("H", at + 2, what)
            return "ordinal %d (0x%04x)" % (n, n), at + 4, n
        text, at = self.zstring(at, end, what)
        return (quote(text) if text else "none"), at, None

    def dialog(self, where, at, end):
        style, exstyle, count, x, y, cx, cy = self.unpack("IIHhhhh", at, "dialog header")
        if style == 0xFFFF0001:
            raise Fault("an extended dialog template, which this decoder does not read")
        for field, value in (("style", "0x%08x" % style), ("extended style", "0x%08x" % exstyle),
                             ("controls", count), ("x", x), ("y", y), ("cx", cx), ("cy", cy)):
            self.line(where, field, value)
        at += 18
        for field in ("menu", "class"):
            value, at, _ = self.name_or_ordinal(at, end, "dialog " + field)
            self.line(where, field, value)
        title, at = self.zstring(at, end, "dialog title")
        self.line(where, "title", quote(title))
        if style & DS_SETFONT:
            (points,) = self.unpack("H", at, "font size")
            face, at = self.zstring(at + 2, end, "font face")
            self.line(where, "font size", points)
            self.line(where, "font face", quote(face))
        for i in range(1, count + 1):
            at = (at + 3) & ~3
            style, exstyle, x, y, cx, cy, ident = self.unpack("IIhhhhH", at, "control")
            control = "%s control %d (id %d)" % (where, i, ident)
            cls, at, atom = self.name_or_ordinal(at + 18, end, "control class")
            if atom is not None:
                cls = "%s (atom 0x%04x)" % (ATOMS.get(atom, "unknown"), atom)
            text, at, _ = self.name_or_ordinal(at, end, "control text")
            (extra,) = self.unpack("H", at, "control extra bytes")
            for field, value in (("id", ident), ("class", cls), ("text", text if text != "none" else '""'),
                                 ("x", x), ("y", y), ("cx", cx), ("cy", cy),
                                 ("style", "0x%08x" % style), ("extended style", "0x%08x" % exstyle),
                                 ("extra bytes", extra)):
                self.line(control, field, value)
            if extra:
                self.line(control, "extra", self.take(at + 2, extra, "control extra").hex(" "))
            at += 2 + extra
        return at

    # ---- The version block: nodes of a length, a value length, a type, a key, a value ----

    def version(self, where, at, end):
        node_end = self.node(where, at, end, "")
        if node_end != end:
            self.line(where, "length", "%d bytes, the block %d" % (node_end - at, end - at))
        return end

    def node(self, where, at, end, path):
        length, value_length, kind = self.unpack("HHH", at, "version node")
        key, value_at = self.zstring(at + 6, end, "version key")
        path = path + "/" + key if path else key
        node = "%s %s" % (where, path)
        node_end = at + length
        if length < 6 or node_end > end:
            raise Fault("%s: length %d runs past its block" % (path, length))
        value_at = (value_at + 3) & ~3
        size = value_length * (2 if kind == 1 else 1)
        value_end = value_at + size
        if value_end > node_end:
            raise Fault("%s: a value of %d bytes runs past the node" % (path, size))
        self.line(node, "type", kind)
        self.line(node, "length", VERSION if self.derives(path) else length)
        if self.derives(path):
            self.version_spans.append((at, at + 2))
        if path == "VS_VERSION_INFO":
            self.fixed(where, value_at, size)
        elif size == 0:
            self.line(node, "value", "none")
        elif kind == 1:
            text = self.utf16(value_at, value_length, "version text")
            if not text.endswith("\0") or "\0" in text[:-1]:
                self.line(node, "value's length", "%d characters, not the text and its NUL"
                          % value_length)
            self.line(node, "value", VERSION if key in VERSION_TEXTS else quote(text.rstrip("\0")))
            if key in VERSION_TEXTS:
                # The value's length, the text and the zeros that align what
                # follows: a text of another length moves the rest by them.
                pad = min((value_end + 3) & ~3, end)
                text_end = pad if not any(self.data[value_end:pad]) else value_end
                self.version_spans += [(at + 2, at + 4), (value_at, text_end)]
        elif key == "Translation" and size % 4 == 0:
            pairs = struct.unpack("<%dH" % (size // 2), self.take(value_at, size, "translation"))
            self.line(node, "value",
                      " ".join("0x%04x %d" % pairs[i:i + 2] for i in range(0, len(pairs), 2)))
        else:
            self.line(node, "value", self.take(value_at, size, "value").hex(" "))
        at = value_end
        while (at + 3) & ~3 < node_end:
            at = self.node(where, (at + 3) & ~3, node_end, path)
        # A node's length ends at its last child's end, or its value's.
        if at != node_end:
            self.line(node, "parts", "end %d bytes in, not at its length" % (at - (node_end - length)))
        return node_end

    @staticmethod
    def derives(path):
        """Whether the version decides this node's length: a version text or what holds one."""
        return path in ("VS_VERSION_INFO", "VS_VERSION_INFO/StringFileInfo") or \
            (path.startswith("VS_VERSION_INFO/StringFileInfo/") and
             (path.count("/") == 2 or path.rsplit("/", 1)[1] in VERSION_TEXTS))

    def fixed(self, where, at, size):
        if size != 52:
            raise Fault("a fixed part of %d bytes, not 52" % size)
        f = self.unpack("13I", at, "fixed part")
        self.version_spans.append((at + 8, at + 24))
        where += " fixed"
        for field, value in (("signature", "0x%08x" % f[0]), ("struct version", "0x%08x" % f[1]),
                             ("file version", VERSION), ("product version", VERSION),
                             ("flags mask", "0x%08x" % f[6]), ("flags", "0x%08x" % f[7]),
                             ("os", "0x%08x" % f[8]), ("type", "0x%08x" % f[9]),
                             ("subtype", "0x%08x" % f[10]), ("date", "0x%08x 0x%08x" % f[11:13])):
            self.line(where, field, value)

    # ---- What is left ----

    def left_over(self):
        """Each run of bytes nothing claimed, but the zeros that align a part (fewer than 8)."""
        at = 0
        while at < len(self.data):
            if self.used[at]:
                at += 1
                continue
            start = at
            while at < len(self.data) and not self.used[at]:
                at += 1
            run = self.data[start:at]
            if any(run) or at - start >= 8:
                self.line("section", "left over at 0x%04x" % start, run.hex(" "))


def decode(path):
    data, rva = section_of(path)
    d = Decoder(data, rva)
    try:
        d.walk()
    except Fault as fault:
        d.line("section", "not understood", str(fault))
    d.left_over()
    return d.lines


def fields(lines):
    """{key: (line's own key, value)} in order; the key leaves out a control's id."""
    out = {}
    for line in lines:
        if not line.strip() or line.startswith("#"):
            continue
        key, _, value = line.partition(": ")
        out.setdefault(re.sub(r" \(id \d+\)", "", key), (key, value))
    return out


def record_command(expected, built):
    """The command that records again, with paths from the checkout's root where they lie in it."""
    root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

    def shown(p):
        p = os.path.realpath(p)
        return shlex.quote(os.path.relpath(p, root) if p.startswith(root + os.sep) else p)

    return "tests/win/pe_headers.sh %s --record-resources %s" % (shown(built), shown(expected))


def compare(expected, built):
    with open(expected, encoding="utf-8") as f:
        recorded = f.read().splitlines()
    seen = decode(built)
    old, new = fields(recorded), fields(seen)
    differences = []
    for key, (label, value) in old.items():
        if key not in new:
            differences.append("%s: recorded %s, built nothing" % (label, value))
        elif new[key][1] != value:
            differences.append("%s: recorded %s, built %s" % (label, value, new[key][1]))
    for key, (label, value) in new.items():
        if key not in old:
            differences.append("%s: not recorded, built %s" % (label, value))
    if not differences and list(old) != list(new):
        differences.append("resource section: the recorded fields, in another order")
    if not differences:
        print("ok   resource section: %d fields as recorded in %s" % (len(old), expected))
        return 0
    for d in differences[:MAX_DIFFERENCES]:
        print("FAIL resource " + d if not d.startswith(("resource ", "directory ", "section "))
              else "FAIL " + d)
    if len(differences) > MAX_DIFFERENCES:
        print("FAIL ... and %d more differences" % (len(differences) - MAX_DIFFERENCES))
    print("The resource section differs from %s in %d field(s). Where the change is meant "
          "(docs/developing.md, \"Changing the keypad\"), record it again from the checkout's root and "
          "commit it with the change:" % (expected, len(differences)))
    print("    " + record_command(expected, built))
    return 1


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "decode":
            print("\n".join(decode(argv[2])))
            return 0
        if len(argv) == 4 and argv[1] == "compare":
            return compare(argv[2], argv[3])
    except (Fault, OSError) as fault:
        print("resources.py: %s" % fault, file=sys.stderr)
        return 1
    print("usage: resources.py decode FILE | compare EXPECTED FILE", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
