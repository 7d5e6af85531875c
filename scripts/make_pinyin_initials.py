#!/usr/bin/python3
"""Writes data/pinyin_initials.txt: the pinyin initial of every Han character.

Source: Unihan_Readings.txt (field kMandarin, first reading) of the Unicode
Character Database as Debian's unicode-data package installs it. Characters of
the first level of GB2312 take the initial of the pronunciation order of that
code page instead, where the two differ (a few characters with two readings).
Run once at development time; the program reads only the data file.
"""
import bz2
import os
import unicodedata

SRC = "/usr/share/unicode/Unihan_Readings.txt.bz2"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "pinyin_initials.txt")
RANGES = [(45217, 45252, "A"), (45253, 45760, "B"), (45761, 46317, "C"), (46318, 46825, "D"),
          (46826, 47009, "E"), (47010, 47296, "F"), (47297, 47613, "G"), (47614, 48118, "H"),
          (48119, 49061, "J"), (49062, 49323, "K"), (49324, 49895, "L"), (49896, 50370, "M"),
          (50371, 50613, "N"), (50614, 50621, "O"), (50622, 50905, "P"), (50906, 51386, "Q"),
          (51387, 51445, "R"), (51446, 52217, "S"), (52218, 52697, "T"), (52698, 52979, "W"),
          (52980, 53640, "X"), (53641, 54480, "Y"), (54481, 55289, "Z")]


def gb_initial(ch):
    try:
        b = ch.encode("gb2312")
    except UnicodeEncodeError:
        return None
    if len(b) != 2:
        return None
    code = b[0] * 256 + b[1]
    for lo, hi, letter in RANGES:
        if lo <= code <= hi:
            return letter
    return None


def main():
    initials = {}
    with bz2.open(SRC, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\tkMandarin\t" not in line:
                continue
            cp, _, reading = line.rstrip("\n").split("\t")
            first = unicodedata.normalize("NFD", reading.split()[0])[0].upper()
            if "A" <= first <= "Z":
                initials[int(cp[2:], 16)] = first
    for cp in list(initials) + [c for c in range(0x4E00, 0xA000)]:
        g = gb_initial(chr(cp))
        if g:
            initials[cp] = g
    # Runs of consecutive code points: "START_HEX<TAB>INITIALS", "-" for none.
    lines, start, run, prev = [], None, [], None
    for cp in sorted(initials):
        if prev is not None and cp - prev <= 8:
            run.extend("-" * (cp - prev - 1))
        elif start is not None:
            lines.append("%X\t%s" % (start, "".join(run)))
            start, run = None, []
        if start is None:
            start = cp
        run.append(initials[cp])
        prev = cp
    lines.append("%X\t%s" % (start, "".join(run)))
    with open(OUT, "w", encoding="ascii") as f:
        f.write("# Pinyin initial of each Han character: start code point (hex), then one initial per\n")
        f.write("# code point from there on ('-' none). Source: Unicode Character Database, Unihan\n")
        f.write("# kMandarin (unicode-data 15.0); GB2312 first-level characters follow that code page's order.\n")
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
