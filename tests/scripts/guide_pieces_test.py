#!/usr/bin/env python3
"""scripts/guide_pieces.py on small runs shaped like the simulator's output:
pieces must not depend on times, durations or where the other camera's log
lines landed, and must still change when what crossed changes."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
import guide_pieces  # noqa: E402

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="1500" height="{end}" viewBox="0 0 1500 {end}">
<style>
text {{ font-size: 12px; }}
</style>
<rect width="100%" height="100%" fill="#ffffff"/>
<line x1="560" y1="70" x2="560" y2="{end}" stroke="#afb8c1" stroke-dasharray="4 4"/>
<line x1="940" y1="70" x2="940" y2="{end}" stroke="#afb8c1" stroke-dasharray="4 4"/>
<text x="16" y="28" class="section">camlink-sim: 2 passed, 0 failed</text>
<rect x="490" y="38" width="140" height="32" rx="6" fill="#24292f"/>
<text x="560" y="59" text-anchor="middle" class="head">master camera</text>
<rect x="0" y="98" width="1500" height="36" fill="#24292f"/>
<text x="16" y="122" class="scenario">demo: one road</text>
"""


def svg(log_first, exchange_ms, content="[RESP] 0"):
    """Two sections; the first holds a call, a slave log row and a file arrow,
    with the log row before or after the arrow."""
    log = ('<text x="952" y="{y}" text-anchor="start" class="quiet"><title>[LK]X Y'
           '</title>library warn: [LK]X Y</text>')
    arrow = ['<g><title>Cmd_Del', '', '[CMD] Cmd_Del', content, '</title>',
             '<line x1="940" y1="{y}" x2="560" y2="{y}" stroke="#0969da"/>',
             '<path d="M560 {y} l8 -5 l0 10 z" fill="#0969da"/>',
             '<text x="750" y="{t}" class="file">Cmd_Del.cmp  23 B, %s ms</text>' % exchange_ms,
             '</g>']
    rows = [
        '<rect x="0" y="152" width="1500" height="24" fill="#eaeef2"/>',
        '<text x="16" y="169" class="section">First road</text>',
        '<text x="10" y="204" class="clock">0.00%s s</text>' % exchange_ms[-1],
        '<circle cx="560" cy="200" r="5" fill="#1a7f37"/>',
        '<text x="548" y="198" class="result"><title>WaitCmdQueue = 0  waited=&quot;%s ms'
        '&quot;</title>= 0  waited=&quot;%s…</text>' % (exchange_ms, exchange_ms),
    ]
    if log_first:
        rows.append(log.format(y=230))
        rows += [l.format(y=254, t=248) for l in arrow]
    else:
        rows += [l.format(y=234, t=228) for l in arrow]
        rows.append(log.format(y=260))
    rows += ['<rect x="0" y="280" width="1500" height="24" fill="#eaeef2"/>',
             '<text x="16" y="297" class="section">Second road</text>',
             '<circle cx="940" cy="330" r="5" fill="#1a7f37"/>']
    return HEAD.format(end=360) + "\n".join(rows) + "\n</svg>\n"


def transcript(log_first, exchange_ms, content="[RESP] 0"):
    log = "[   0.004]      slave  library warn: [LK]X Y"
    arrow = ["[   0.003]      slave ==Cmd_Del.cmp==> master   23 bytes in %s ms" % exchange_ms,
             "                | [CMD] Cmd_Del",
             "                | " + content]
    lines = ["", "=== demo: one road ===", "", "--- First road",
             '[   0.001] ok   master WaitCmdQueue(Cmd_Del) = 0  waited="%s ms"' % exchange_ms]
    lines += ([log] + arrow) if log_first else (arrow + [log])
    lines += ["", "--- Second road", "[   0.009] ok   slave  GetNode(0) = 3", "",
              "2 passed, 0 failed"]
    return "\n".join(lines) + "\n"


class GuidePiecesTest(unittest.TestCase):
    def pieces(self, log_first, exchange_ms, content="[RESP] 0"):
        with tempfile.TemporaryDirectory() as work:
            txt, svg_path = os.path.join(work, "run.txt"), os.path.join(work, "run.svg")
            with open(txt, "w", encoding="utf-8") as f:
                f.write(transcript(log_first, exchange_ms, content))
            with open(svg_path, "w", encoding="utf-8") as f:
                f.write(svg(log_first, exchange_ms, content))
            out = os.path.join(work, "out")
            guide_pieces.main(txt, svg_path, self.source_root, out)
            found = {}
            for folder, _, names in os.walk(out):
                for name in names:
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8") as f:
                        found[os.path.relpath(path, out)] = f.read()
            return found

    def setUp(self):
        sources = tempfile.TemporaryDirectory()
        self.addCleanup(sources.cleanup)
        self.source_root = sources.name
        for folder in guide_pieces.LIBRARY_FOLDERS:
            os.makedirs(os.path.join(self.source_root, folder))
        with open(os.path.join(self.source_root, "command", "queue.cpp"), "w") as f:
            f.write('LK_LOG(LK_LOG_WARN, "%s Timeout!", name);\n'
                    'LK_LOG_AS("Read", LK_LOG_ERROR,\n          "write err(Size:%d "\n'
                    '          "%s)", size, text);\nLK_LOG(LK_LOG_INFO, "Resp %s", name);\n')

    def test_runs_that_differ_only_in_times_and_log_order_give_the_same_pieces(self):
        first = self.pieces(log_first=True, exchange_ms="0.05")
        for log_first, ms in [(True, "1.75"), (False, "0.05"), (False, "12.5")]:
            with self.subTest(log_first=log_first, ms=ms):
                self.assertEqual(first, self.pieces(log_first, ms))

    def test_a_changed_file_changes_the_pieces(self):
        first = self.pieces(True, "0.05")
        changed = self.pieces(True, "0.05", content="[RESP] -1")
        self.assertNotEqual(first["demo/first-road.txt"], changed["demo/first-road.txt"])
        self.assertNotEqual(first["demo/first-road.svg"], changed["demo/first-road.svg"])
        self.assertIn("[RESP] -1", changed["files.md"])

    def test_pieces_of_a_road(self):
        found = self.pieces(False, "3.14")
        self.assertEqual(
            sorted(found),
            ["demo/first-road.svg", "demo/first-road.txt", "demo/second-road.svg",
             "demo/second-road.txt", "files.md", "index.md", "log-formats.txt",
             "log-lines.txt"])
        road = found["demo/first-road.txt"]
        self.assertNotIn("3.14", road)
        self.assertNotIn("library warn", road.split("\n\n")[0])  # out of the flow
        self.assertTrue(road.endswith("slave  warn  [LK]X Y\n"))
        self.assertEqual(found["log-lines.txt"], "slave  warn  [LK]X Y\n")
        self.assertIn("## Cmd_Del.cmp\n\nWritten by the slave, read by the master", found["files.md"])
        self.assertIn("[CMD] Cmd_Del\n[RESP] 0\n", found["files.md"])

        diagram = found["demo/first-road.svg"]
        self.assertNotIn('class="clock"', diagram)
        self.assertNotIn("3.14", diagram)
        self.assertNotIn("library warn", diagram)
        self.assertNotIn("Second road", diagram)
        self.assertIn('class="head">master camera', diagram)
        # The band 152..280 less the removed log row, 80 above and 10 below.
        self.assertIn('height="198"', diagram)
        self.assertIn('<g transform="translate(0,-72)">', diagram)

    def test_log_formats_come_from_the_sources(self):
        formats = self.pieces(True, "0.05")["log-formats.txt"].splitlines()
        self.assertEqual([f.split()[0] for f in formats], ["error", "warn"])
        self.assertIn("write err(Size:%d %s)", formats[0])
        self.assertTrue(formats[0].endswith("command/queue.cpp"))
        self.assertIn("%s Timeout!", formats[1])


if __name__ == "__main__":
    unittest.main()
