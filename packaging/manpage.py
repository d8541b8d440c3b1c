#!/usr/bin/env python3
"""Writes a program's manual page (gzip-compressed roff) from its own --help output.

Usage: manpage.py PROGRAM EXTRA.roff OUTPUT.1.gz VERSION

The page is NAME, SYNOPSIS, DESCRIPTION and OPTIONS (and ARGUMENTS) as Qt's command-line
parser prints them, followed by the hand-written sections of EXTRA.roff (files, environment,
exit status). The builder's home folder, which a default value may show, is written as "~".
"""
import gzip
import os
import re
import subprocess
import sys


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    # A line that starts with a dot or an apostrophe would be read as a request.
    return re.sub(r"^([.'])", r"\\&\1", text)


def parse(help_text):
    lines = help_text.splitlines()
    usage = re.sub(r"^Usage:\s*\S+", "", lines[0]).strip()
    description = []
    sections = {}
    current = None
    for line in lines[1:]:
        heading = re.match(r"^(\w[\w ]*):$", line)
        if heading:
            current = sections.setdefault(heading.group(1).upper(), [])
            continue
        if current is None:
            if line.strip():
                description.append(line.strip())
            continue
        entry = re.match(r"^  (\S.*?)(?:\s{2,}(\S.*))?$", line)
        if entry:
            current.append([entry.group(1), entry.group(2) or ""])
        elif line.strip() and current:
            current[-1][1] = (current[-1][1] + " " + line.strip()).strip()
    return usage, description, sections


def page(program, extra, version):
    name = os.path.basename(program)
    home = os.path.expanduser("~")
    out = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    if home and home != "/":
        out = out.replace(home, "~")
    usage, description, sections = parse(out)
    summary = description[0].rstrip(".") if description else name
    title = name.upper()
    text = [
        f'.TH {title} 1 "" "{name} {version}" "User Commands"',
        ".SH NAME",
        f"{roff(name)} \\- {roff(summary)}",
        ".SH SYNOPSIS",
        f".B {roff(name)}",
        roff(usage),
        ".SH DESCRIPTION",
    ]
    text += [roff(line) for line in description]
    for heading in ("OPTIONS", "ARGUMENTS"):
        entries = sections.get(heading, [])
        if entries:
            text.append(f".SH {heading}")
        for flag, meaning in entries:
            text += [".TP", f".B {roff(flag)}", roff(meaning)]
    with open(extra, encoding="utf-8") as f:
        text.append(f.read().rstrip("\n"))
    return "\n".join(text) + "\n"


def main():
    program, extra, output, version = sys.argv[1:5]
    data = page(program, extra, version).encode("utf-8")
    tmp = output + ".tmp"
    # No name or time stamp in the gzip header: the same sources give the same bytes.
    with open(tmp, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as z:
            z.write(data)
    os.replace(tmp, output)


if __name__ == "__main__":
    main()
