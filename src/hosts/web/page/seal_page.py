#!/usr/bin/env python3
"""Seals the built page: the program's script is kept as text with its length and checksum,
which the page's first script checks before it runs it, so that a page copied in part or
damaged says so instead of failing half-way.

  seal_page.py BUILT_PAGE OUT_PAGE
"""
import re
import sys


def checksum(text):
    # 32-bit FNV-1a over the text's UTF-16 code units, as the page reckons it.
    units = text.encode("utf-16-le")
    value = 0x811C9DC5
    for i in range(0, len(units), 2):
        value = ((value ^ (units[i] | units[i + 1] << 8)) * 0x01000193) & 0xFFFFFFFF
    return value


def main():
    built, out = sys.argv[1:]
    page = open(built, encoding="utf-8").read()
    # The program's script is the last one on the page.
    start = page.rindex("<script>")
    end = page.index("</script>", start)
    text = page[start + len("<script>"):end].replace("\r\n", "\n").replace("\r", "\n")
    if re.search(r"</script", text, re.IGNORECASE):
        sys.exit("seal_page.py: the program's script holds a closing tag")
    sealed = ('<script type="text/plain" id="program" data-length="%d" data-sum="%d">'
              % (len(text.encode("utf-16-le")) // 2, checksum(text)))
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(page[:start] + sealed + text + page[end:])


if __name__ == "__main__":
    main()
