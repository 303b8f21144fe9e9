#!/usr/bin/env python3
"""The game's font cut down to the characters its texts can show.

    font-subset.py ROOT FONT OUT [--list FILE]

Every character of every string literal in the game's sources (JiaoBen/, scene/, app/,
platform/) is kept, with printable ASCII and the full-width punctuation around numbers, so
the page ships some 100 KB instead of the whole CJK font. --list also writes the characters
kept, one line of text, for the test that checks the texts drawn against the font.
"""
import pathlib
import re
import shutil
import subprocess
import sys

LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')
EXTRA = "，。！？：；（）【】《》、…—·“”‘’％＋－×÷　"


def characters(root: pathlib.Path) -> set:
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars.update(EXTRA)
    for folder in ("JiaoBen", "scene", "app", "platform"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(encoding="utf-8")
            for m in LITERAL.finditer(text):
                chars.update(c for c in m.group(1) if ord(c) > 0x7F)
    return chars


def main() -> int:
    args = sys.argv[1:]
    listing = None
    if "--list" in args:
        i = args.index("--list")
        listing = args[i + 1]
        del args[i:i + 2]
    if len(args) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    root, font, out = pathlib.Path(args[0]), args[1], args[2]
    chars = characters(root)
    unicodes = ",".join("U+%04X" % ord(c) for c in sorted(chars))
    # Debian's fontTools, whichever python runs this script.
    tool = shutil.which("pyftsubset") or "/usr/bin/pyftsubset"
    cmd = [tool, font, "--unicodes=" + unicodes,
           "--output-file=" + out, "--layout-features=*", "--no-hinting", "--desubroutinize",
           "--name-IDs=*", "--notdef-outline"]
    if font.endswith(".ttc"):
        cmd.append("--font-number=0")
    subprocess.run(cmd, check=True)
    if listing:
        pathlib.Path(listing).write_text("".join(sorted(chars)) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
