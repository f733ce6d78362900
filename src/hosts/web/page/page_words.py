#!/usr/bin/env python3
"""The page's words from the host's message catalogue, at build time.

Every word the page shows is written in English in the page's sources, as the host's
messages are: tr("...") in host.js, {{tr "..."}} (HTML) and {{js "..."}} (a script's string)
in shell.html. This writes the shell with its words in place and the favicon inside it,
and the script's table of words (PAGE_WORDS), from the catalogue's translations; a word the
catalogue lacks stops the build.

  page_words.py CATALOGUE SHELL SCRIPT ICON OUT_SHELL OUT_WORDS
"""
import base64
import html
import json
import re
import sys

try:
    import polib
except ImportError:
    sys.exit("page_words.py: needs Python's polib (Debian: python3-polib)")

SCRIPT_WORD = re.compile(r'\btr\(\s*"((?:[^"\\]|\\.)*)"\s*\)')
SHELL_WORD = re.compile(r'\{\{(tr|js) "((?:[^"\\]|\\.)*)"\}\}')


def main():
    catalogue, shell_file, script_file, icon_file, out_shell, out_words = sys.argv[1:]
    words = {e.msgid: e.msgstr for e in polib.pofile(catalogue)
             if e.msgstr and not e.obsolete and "fuzzy" not in e.flags}
    shell = open(shell_file, encoding="utf-8").read()
    script = open(script_file, encoding="utf-8").read()
    used = [json.loads('"' + m + '"') for m in SCRIPT_WORD.findall(script)]
    used_in_shell = [json.loads('"' + m[1] + '"') for m in SHELL_WORD.findall(shell)]
    missing = sorted({w for w in used + used_in_shell if w not in words})
    if missing:
        sys.exit("page_words.py: %s lacks the page's words:\n  %s"
                 % (catalogue, "\n  ".join(missing)))

    def put(match):
        text = words[json.loads('"' + match.group(2) + '"')]
        return html.escape(text) if match.group(1) == "tr" else json.dumps(text, ensure_ascii=False)

    shell = SHELL_WORD.sub(put, shell)
    icon = base64.b64encode(open(icon_file, "rb").read()).decode("ascii")
    shell = shell.replace("{{icon}}", "data:image/png;base64," + icon)
    with open(out_shell, "w", encoding="utf-8") as f:
        f.write(shell)
    table = {w: words[w] for w in sorted(set(used))}
    with open(out_words, "w", encoding="utf-8") as f:
        f.write("// The page's words (made at build time from the message catalogue).\n")
        f.write("var PAGE_WORDS = " + json.dumps(table, ensure_ascii=False, indent=1) + ";\n")


if __name__ == "__main__":
    main()
