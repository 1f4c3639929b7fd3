#!/usr/bin/env python3
"""Lists the reads of a key event's text outside the one helper that says what a key typed.

python3 cmake/checkkeytext.py --source <checkout> [--list] LIBRARY...   (LIBRARY: a folder of src/)

X11 puts text on keys that type nothing (Delete "\\x7f", Ctrl+3 "\\x1b", Ctrl+ö "ö", Alt+a "a") and a test's
synthetic event may carry none where X11 does, so a key's text is no proof that a character was typed. What a key
typed is decided once, by key code, modifiers and text together, in platform/base/keychar.h (`KeyTypedText`,
`KeyTypedChar`, `KeyPrintableText`, `KeyAcceleratorChar`, `KeyEventAsTyped`).

A site is a call of `text()` on a key event, found textually in the .cpp and .h files of each library (comments and
string literals blanked first): `e->text()` or `e.text()` where `e` is declared in the file as a `QKeyEvent*`,
`QKeyEvent&` or `const QKeyEvent...` (a parameter or a local), is assigned from a cast to `QKeyEvent`, or
`static_cast<QKeyEvent*>(x)->text()`. A site passes when a comment starting `// keytext:` on its line or the line
just above says why it reads the text itself (an event forwarded unread to another widget, say).
"""

import argparse
import bisect
import os
import re
import sys

DEFAULT_LIBRARIES = ["controls", "skin", "richtext", "app"]
SOURCE_EXT = (".cpp", ".h")
HELPER = os.path.join("src", "platform", "base", "keychar.cpp")

BLANKED = re.compile(r'//[^\n]*|/\*.*?\*/|R"(?P<d>[^(]*)\(.*?\)(?P=d)"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                     re.S)
NEWLINE = re.compile(r"\n")
KEY_NAMES = [
    re.compile(r"\bQKeyEvent\s*(?:const\s*)?[*&]\s*(?:const\s+)?(\w+)"),
    re.compile(r"\b(\w+)\s*=\s*(?:static_cast|dynamic_cast|reinterpret_cast)\s*<\s*(?:const\s+)?QKeyEvent\s*[*&]"),
    re.compile(r"\bQKeyEvent\s+(\w+)\s*[({]"),
]
CAST_READ = re.compile(r"(?:static_cast|dynamic_cast)\s*<\s*(?:const\s+)?QKeyEvent\s*\*\s*>\s*\([^()]*\)\s*->\s*text\s*\(")


def blank(text):
    """The text with comments and literals blanked (line breaks kept), and the lines carrying a keytext note."""
    notes = set()
    newlines = [m.start() for m in NEWLINE.finditer(text)]

    def repl(m):
        t = m.group(0)
        if t.startswith("//") and t[2:].strip().startswith("keytext:"):
            notes.add(bisect.bisect_left(newlines, m.start()) + 1)
        return re.sub(r"[^\n]", " ", t)

    return BLANKED.sub(repl, text), notes


def sites_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    code, notes = blank(text)
    newlines = [m.start() for m in NEWLINE.finditer(code)]
    names = set()
    for pattern in KEY_NAMES:
        names.update(m.group(1) for m in pattern.finditer(code))
    found = []
    for name in sorted(names):
        for m in re.finditer(r"\b%s\s*(?:->|\.)\s*text\s*\(" % re.escape(name), code):
            found.append(m.start())
    found.extend(m.start() for m in CAST_READ.finditer(code))
    lines = text.split("\n")
    for pos in sorted(set(found)):
        line = bisect.bisect_left(newlines, pos) + 1
        noted = line in notes or (line - 1) in notes
        yield line, noted, lines[line - 1].strip()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--source", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--list", action="store_true", help="print every site with its verdict")
    ap.add_argument("libraries", nargs="*", default=DEFAULT_LIBRARIES)
    args = ap.parse_args()
    source = os.path.abspath(args.source)
    bad, count = [], 0
    for lib in args.libraries:
        root = os.path.join(source, "src", lib)
        if not os.path.isdir(root):
            print(f"checkkeytext: no library src/{lib}", file=sys.stderr)
            return 2
        for d, _, files in sorted(os.walk(root)):
            for name in sorted(files):
                if not name.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(d, name)
                rel = os.path.relpath(path, source)
                for line, noted, text in sites_of(path):
                    count += 1
                    if args.list:
                        print(f"{rel}:{line}: {'noted' if noted else 'unnoted'}: {text}")
                    if not noted:
                        bad.append(f"{rel}:{line}: {text}")
    for b in bad:
        print(b)
    print(f"{count} reads of a key event's text, {len(bad)} without a '// keytext:' note")
    if bad:
        print("A key's text is no proof that a character was typed: ask platform/base/keychar.h what the key typed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
