#!/usr/bin/env python3
"""scripts/balance with two seeds and a short run: the page it writes holds the
runs' figures (its data block against the series files), draws them (each
plot's median line goes through the medians, on the plot's own scale), and
needs no network.

usage: balance_report_test.py SOURCE_DIR IDLESHOOTER"""
import json
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

MEDIAN_STROKE = "rgb(  8,  48, 107)"  # #08306b, the median line


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def main():
    src, game = Path(sys.argv[1]), sys.argv[2]
    if not shutil.which("gnuplot"):
        print("SKIP: gnuplot is not installed (scripts/setup installs it)")
        sys.exit(77)
    out = Path(tempfile.mkdtemp(prefix="idle-balance-"))
    try:
        r = subprocess.run([str(src / "scripts/balance"), "--hours", "0.02", "--seeds", "2", "--every", "6", str(out)],
                           env={"IDLESHOOTER": game, "PATH": "/usr/bin:/bin", "TMPDIR": str(out)},
                           capture_output=True, text=True)
        if r.returncode != 0:
            fail(f"scripts/balance exited {r.returncode}: {r.stderr}")
        page = (out / "report.html").read_text()
        check(page, out)
    finally:
        shutil.rmtree(out)
    print("ok")


def read_csv(p):
    lines = p.read_text().splitlines()
    names = lines[0].split(",")
    return [dict(zip(names, map(float, l.split(",")))) for l in lines[1:]]


def check(page, out):
    # Nothing to fetch: no scripts, styles or images from anywhere.
    for bad in ("<script src", "<link", "<img", "url(", "@import"):
        if bad in page:
            fail(f"the page loads something: {bad}")
    m = re.search(r'<script type="application/json" id="balance-data">(.*?)</script>', page, re.S)
    if not m:
        fail("no data block")
    data = json.loads(m.group(1).replace("<\\/", "</"))
    if data["seeds"] != [1, 2]:
        fail(f"seeds {data['seeds']}")
    runs = [read_csv(out / "runs" / f"seed-{s}.csv") for s in (1, 2)]
    if len(runs[0]) != 13:
        fail(f"{len(runs[0])} rows for 72 s every 6 s")

    for column, d in data["columns"].items():
        if d["t"] != [row["t"] for row in runs[0]]:
            fail(f"{column}: times {d['t']}")
        for i, t in enumerate(d["t"]):
            values = [run[i][column] for run in runs]
            if abs(d["median"][i] - statistics.median(values)) > 1e-9 or d["min"][i] != min(values) or \
                    d["max"][i] != max(values):
                fail(f"{column} at {t}: {d['median'][i]} {d['min'][i]} {d['max'][i]} for {values}")

        # The plot: its median line has a point a row, placed on one linear
        # scale (log plots left aside).
        fig = re.search(rf'<figure id="plot-{column}">(.*?)</figure>', page, re.S)
        if not fig or "<svg" not in fig.group(1):
            fail(f"no plot of {column}")
        if column == "damage":
            continue
        paths = [p for p in re.findall(r"<path stroke='([^']*)'\s+d='([^']*)'", fig.group(1)) if p[0] == MEDIAN_STROKE]
        line = max((p[1] for p in paths), key=len)  # the key's sample is two points
        ys = [float(y) for _, y in re.findall(r"[ML]([0-9.]+),([0-9.]+)", line)]
        med = d["median"]
        if len(ys) != len(med):
            fail(f"{column}: the median line has {len(ys)} points for {len(med)} rows")
        # The y axis from its tick marks and their labels: where a value goes.
        ticks = [(float(v), float(y)) for y, v in re.findall(
            r"d='M[0-9.]+,([0-9.]+) L[0-9.]+,\1 M[^']*'/>\s*<g transform=\"translate\([0-9.]+,[0-9.]+\)\"[^>]*"
            r"text-anchor=\"end\">\s*<text><tspan[^>]*>\s*([-0-9.]+)</tspan>", fig.group(1))]
        if len(ticks) < 2:
            fail(f"{column}: no y axis found")
        (v0, y0), (v1, y1) = ticks[0], ticks[-1]
        for v, y in zip(med, ys):
            want = y0 + (v - v0) * (y1 - y0) / (v1 - v0)
            if abs(want - y) > 0.05:
                fail(f"{column}: the median {v} is drawn at y {y}, its axis puts it at {want:.2f}")

    table = re.search(r"<h2>Milestones</h2>\s*<table>(.*?)</table>", page, re.S)
    if not table:
        fail("no milestone table")
    for s in (1, 2):
        summary = (out / "runs" / f"seed-{s}.txt").read_text()
        reached = int(re.search(r"^enemy level reached: (\d+)$", summary, re.M).group(1))
        row = next(m for m in data["milestones"] if m["seed"] == s)
        if row["enemy level reached"] != reached:
            fail(f"seed {s}: enemy level reached {row['enemy level reached']}, the summary says {reached}")
        first = float(re.search(r"^deaths: \d+ \(first at ([0-9.]+) s\)$", summary, re.M).group(1))
        if row["first death"] != first:
            fail(f"seed {s}: first death {row['first death']}, the summary says {first}")


if __name__ == "__main__":
    main()
