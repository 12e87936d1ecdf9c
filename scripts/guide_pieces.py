#!/usr/bin/env python3
"""Cuts a run of the link simulator into the pieces the host integration guide
includes: per road (a section of a scenario) a sequence diagram and a
transcript, every exchanged file as it first crossed, and the warnings and
errors the hosts' loggers received, and every warning and error format the
library's sources hold.

    guide_pieces.py RUN.txt RUN.svg SOURCE_ROOT OUTDIR

Times and durations change from run to run and are left out, so two runs give
the same pieces."""

import html
import os
import re
import sys

TIME_PREFIX = re.compile(r"^\[ *[0-9.]+\] ")
CROSSING_TIME = re.compile(r" in [0-9.]+ m?s$")
MEASURED = re.compile(r'((?:waited|exchange)=")[0-9][^"]*"')
SVG_MEASURED = re.compile(r"((?:waited|exchange)=&quot;)[0-9][^<]*")
SVG_FILE_TIME = re.compile(r", [0-9.]+ m?s<")
CROSSING = re.compile(r"^\s*(master|slave) ==(\S+)==> (master|slave)\s+(\d+) bytes")
LIBRARY_LINE = re.compile(r"^\s*(master|slave)\s+library (\w+): (.*)$")
SVG_LIBRARY_LINE = re.compile(r'class="quiet"><title>.*</title>library \w+: ')
COORDINATE = re.compile(r'\b(y|y1|y2|cy)="(\d+)"')
PATH_START = re.compile(r'd="M(\d+) (\d+)')
ROW = 20  # height of one log line row in the diagram
Y_ATTR = re.compile(r'\b(?:y|y1|cy)="(\d+)"')


def slug(title):
    words = re.sub(r"[^a-z0-9]+", "-", title.lower()).strip("-")
    return words[:48].rstrip("-")


def stable_line(line):
    line = TIME_PREFIX.sub("", line)
    line = CROSSING_TIME.sub("", line)
    return MEASURED.sub(r'\1…"', line)


def read_sections(transcript):
    """[(scenario, title, lines, library log lines)] in run order.

    The two cameras are two processes: where a library log line lands among
    the other side's steps changes from run to run, so log lines are taken
    out of the flow and kept as a set per road."""
    sections, scenario, current = [], None, None
    for raw in transcript:
        line = stable_line(raw.rstrip("\n"))
        if line.startswith("=== "):
            scenario = line[4:].split(":")[0]
            current = None
        elif line.startswith("--- "):
            current = (scenario, line[4:], [], set())
            sections.append(current)
        elif current is not None and line.strip():
            if re.match(r"^\d+ passed, \d+ failed$", line):
                continue
            m = LIBRARY_LINE.match(line)
            if m:
                current[3].add("%-6s %-5s %s" % m.groups())
            else:
                current[2].append(line)
    return sections


def crossings(lines):
    """[(writer, name, reader, content lines)] of one section."""
    found, current = [], None
    for line in lines:
        m = CROSSING.match(line)
        if m:
            current = (m.group(1), m.group(2), m.group(3), [])
            found.append(current)
        elif current is not None and re.match(r"^\s+\| ?", line):
            current[3].append(re.sub(r"^\s+\| ?", "", line))
        else:
            current = None
    return found


def split_svg(svg_text):
    """(head lines, [(y0, y1, lines)]) for every section band of the diagram."""
    lines = [l for l in svg_text.split("\n") if 'class="clock"' not in l]
    lines = [SVG_MEASURED.sub(r"\1…", SVG_FILE_TIME.sub("<", l)) for l in lines]
    head, bands, current, end = [], [], None, None
    in_style = False
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("<style>"):
            in_style = True
        if in_style or 'class="head"' in line or 'rx="6"' in line:
            head.append(line)
            if line.startswith("</style>"):
                in_style = False
        elif line.startswith("<line") and 'stroke-dasharray' in line and current is None:
            head.append(line)
            end = int(re.search(r'y2="(\d+)"', line).group(1))
        elif 'fill="#eaeef2"' in line or ('height="36"' in line and 'fill="#24292f"' in line):
            y = int(re.search(r'\by="(\d+)"', line).group(1))
            if current is not None:
                current[1] = y
                bands.append(current)
                current = None
            if 'fill="#eaeef2"' in line:
                current = [y, None, [line]]
        elif line.startswith("</svg>"):
            break
        elif current is not None:
            current[2].append(line)
        i += 1
    if current is not None:
        current[1] = end
        bands.append(current)
    return head, [tuple(b) for b in bands]


def without_log_rows(body):
    """The band's lines without library log rows, later rows moved up."""
    removed = []
    for line in body:
        if SVG_LIBRARY_LINE.search(line):
            removed.append(int(re.search(r'\by="(\d+)"', line).group(1)))

    def shift(y):
        return y - ROW * sum(1 for r in removed if r < y)

    kept = []
    for line in body:
        if SVG_LIBRARY_LINE.search(line):
            continue
        line = COORDINATE.sub(lambda m: '%s="%d"' % (m.group(1), shift(int(m.group(2)))), line)
        line = PATH_START.sub(lambda m: 'd="M%s %d' % (m.group(1), shift(int(m.group(2)))), line)
        kept.append(line)
    return kept, ROW * len(removed)


def band_svg(head, band):
    y0, y1, body = band
    body, saved = without_log_rows(body)
    y1 -= saved
    top, height = 80, (y1 - y0) + 90
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="1500" height="%d" '
           'viewBox="0 0 1500 %d">' % (height, height)]
    for line in head:
        if line.startswith("<line"):
            line = re.sub(r'y2="\d+"', 'y2="%d"' % (height - 10), line)
        out.append(line)
        if line.startswith("</style>"):
            out.append('<rect width="100%" height="100%" fill="#ffffff"/>')
    out.append('<g transform="translate(0,%d)">' % (top - y0))
    out.extend(body)
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


LOG_CALL = re.compile(r'LK_LOG(?:_AS)?\(\s*(?:[^,()]+,\s*)?LK_LOG_(WARN|ERROR),\s*'
                      r'((?:"(?:[^"\\]|\\.)*"\s*)+)', re.S)
LIBRARY_FOLDERS = ("link", "command", "card", "clip", "syncpb", "param")


def log_formats(root):
    """Every warning and error format of the library, with its source files."""
    formats = {}
    for folder in LIBRARY_FOLDERS:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(os.path.join(root, path), encoding="utf-8") as f:
                source = f.read()
            for m in LOG_CALL.finditer(source):
                text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(2)))
                formats.setdefault((m.group(1).lower(), text), set()).add(path)
    lines = []
    for (level, text), paths in sorted(formats.items()):
        lines.append("%-5s %-56s %s" % (level, text, " ".join(sorted(paths))))
    return "\n".join(lines) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(run_txt, run_svg, root, outdir):
    with open(run_txt, encoding="utf-8") as f:
        sections = read_sections(f)
    with open(run_svg, encoding="utf-8") as f:
        head, bands = split_svg(f.read())
    if len(bands) != len(sections):
        sys.exit("guide: %d diagram sections but %d transcript sections"
                 % (len(bands), len(sections)))

    index = ["# Roads of the simulator run", "",
             "Generated by scripts/guide.sh; do not edit.", ""]
    files, logs = {}, set()
    last_scenario = None
    for (scenario, title, lines, road_logs), band in zip(sections, bands):
        name = "%s/%s" % (scenario, slug(title))
        text = lines[:]
        if road_logs:
            text += ["", "library log lines of this road (any order):"]
            text += ["  " + l for l in sorted(road_logs)]
        write(os.path.join(outdir, name + ".txt"), "\n".join(text) + "\n")
        write(os.path.join(outdir, name + ".svg"), band_svg(head, band))
        if scenario != last_scenario:
            index += ["## %s" % scenario, ""]
            last_scenario = scenario
        index.append("- %s: [diagram](%s.svg), [transcript](%s.txt)" % (title, name, name))
        for writer, file_name, reader, content in crossings(lines):
            files.setdefault(file_name, (writer, reader, content, name, title))
        logs.update(l for l in road_logs if re.match(r"^\S+\s+(warn|error) ", l))
    write(os.path.join(outdir, "index.md"), "\n".join(index) + "\n")

    catalogue = ["# Exchanged files as they crossed", "",
                 "Generated by scripts/guide.sh; do not edit. The first crossing of each",
                 "file in the simulator run, in the order they first crossed.", ""]
    for file_name, (writer, reader, content, road, title) in files.items():
        catalogue += ["## %s" % file_name, "",
                      "Written by the %s, read by the %s; first seen in \"[%s](%s.txt)\"."
                      % (writer, reader, title, road), "", "```"]
        catalogue += content
        catalogue += ["```", ""]
    write(os.path.join(outdir, "files.md"), "\n".join(catalogue))
    write(os.path.join(outdir, "log-lines.txt"), "\n".join(sorted(logs)) + "\n")
    write(os.path.join(outdir, "log-formats.txt"), log_formats(root))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
