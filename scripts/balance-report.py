#!/usr/bin/env python3
"""Writes OUT/report.html from the runs scripts/balance left in OUT/runs:
one seed's series (seed-N.csv) and summary (seed-N.txt) each.

The plots are gnuplot's SVG, inlined; the figures behind them are in the page
too (a JSON block, id "balance-data"), so a test or a person can check them."""
import argparse
import html
import json
import re
import statistics
import subprocess
import sys
from pathlib import Path

# Column, title, log scale.
PLOTS = [
    ("enemy_level", "Enemy level", False),
    ("player_level", "Player level", False),
    ("deaths", "Deaths so far", False),
    ("damage", "Damage (log)", True),
    ("hp_max", "Hit points, maximum", False),
    ("hp", "Hit points", False),
    ("coins", "Coins (as saved)", False),
    ("gems", "Gems (as saved)", False),
    ("kills", "Kills (as saved)", False),
    ("fire_interval", "Fire interval (s)", False),
    ("spawn_interval", "Spawn interval (s)", False),
    ("recreations", "Re-creations", False),
    ("rebirths", "Rebirths", False),
    ("boss_kills", "Boss kills", False),
    ("reincarnations", "Reincarnations", False),
    ("coins_earned", "Coins earned, a row", False),
    ("coins_spent", "Coins spent, a row", False),
    ("gems_earned", "Gems earned, a row", False),
    ("gems_spent", "Gems spent, a row", False),
    ("upgrades", "Upgrades bought, a row", False),
]

# Summary lines of a milestone: label, line name.
MILESTONES = [
    ("first death", "deaths"),
    ("last death", "last death at"),
    ("first re-creation", "re-creations"),
    ("first rebirth", "rebirths"),
    ("first boss kill", "boss kills"),
    ("first reincarnation", "reincarnations"),
]


def read_series(path):
    lines = path.read_text().splitlines()
    names = lines[0].split(",")
    rows = []
    for line in lines[1:]:
        cells = line.split(",")
        rows.append({n: (float(c) if c else None) for n, c in zip(names, cells)})
    return rows


def summary_fields(text):
    return {m.group(1): m.group(2) for m in re.finditer(r"^([^:\n]+): (.*)$", text, re.M)}


def first_seconds(value):
    """'3 (first at 312.8 s)' -> 312.8, '812.5 s' -> 812.5, '0' / 'never' -> None."""
    m = re.search(r"([0-9.]+) s\)?$", value or "")
    return float(m.group(1)) if m else None


def count(value):
    m = re.match(r"(\d+)", value or "")
    return int(m.group(1)) if m else 0


def quantiles(values):
    v = sorted(values)
    if len(v) == 1:
        return v[0], v[0], v[0], v[0], v[0]
    q = statistics.quantiles(v, n=4, method="inclusive")
    return v[0], q[0], statistics.median(v), q[2], v[-1]


def spread(series, column):
    """Per row time: min, lower quartile, median, upper quartile, max across seeds."""
    n = min(len(s) for s in series)
    out = {"t": [], "min": [], "q1": [], "median": [], "q3": [], "max": []}
    for i in range(n):
        values = [s[i][column] for s in series if s[i][column] is not None]
        if not values:
            continue
        lo, q1, med, q3, hi = quantiles(values)
        out["t"].append(series[0][i]["t"])
        for k, v in zip(("min", "q1", "median", "q3", "max"), (lo, q1, med, q3, hi)):
            out[k].append(v)
    return out


def plot(data, title, log, work, name, hours_axis):
    dat = work / f"{name}.dat"
    scale = 3600.0 if hours_axis else 60.0
    with dat.open("w") as f:
        for i, t in enumerate(data["t"]):
            # A log scale leaves out what is not above zero.
            v = [data[k][i] for k in ("min", "max", "q1", "q3", "median")]
            f.write(" ".join([repr(t / scale)] + ["NaN" if log and x <= 0 else repr(x) for x in v]) + "\n")
    script = f"""
set terminal svg size 560,300 fixed font 'sans,11' background '#ffffff'
set title {json.dumps(title)}
set xlabel '{'hours' if hours_axis else 'minutes'}'
set key top left box opaque
set grid
set format y '%g'
set style fill transparent solid 0.35 noborder
{'set logscale y' if log else ''}
plot '{dat}' using 1:2:3 with filledcurves lc rgb '#9ecae1' title 'min–max', \\
     '' using 1:4:5 with filledcurves lc rgb '#3182bd' title 'quartiles', \\
     '' using 1:6 with lines lw 2 lc rgb '#08306b' title 'median'
"""
    r = subprocess.run(["gnuplot"], input=script, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit(f"balance: gnuplot failed on {name}: {r.stderr.strip()}")
    svg = r.stdout
    return svg[svg.index("<svg"):]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--player", default="active")
    ap.add_argument("--hours", default="?")
    ap.add_argument("out")
    args = ap.parse_args()
    out = Path(args.out)
    runs = out / "runs"
    seeds = sorted((int(p.stem.split("-")[1]) for p in runs.glob("seed-*.csv")))
    if not seeds:
        sys.exit(f"balance: no series in {runs}")
    series = [read_series(runs / f"seed-{s}.csv") for s in seeds]
    summaries = [summary_fields((runs / f"seed-{s}.txt").read_text()) for s in seeds]
    # "active player never reached: NAME (WHY, wanted N times)": by button and reason, in how many seeds.
    never = {}
    for s in seeds:
        for line in (runs / f"seed-{s}.txt").read_text().splitlines():
            m = re.match(r"active player never reached: (\S+) \((.*), wanted \d+ times\)$", line)
            if m:
                never[(m.group(1), m.group(2))] = never.get((m.group(1), m.group(2)), 0) + 1

    end = max(s[-1]["t"] for s in series)
    hours_axis = end > 3 * 3600
    work = out / "plots"
    work.mkdir(exist_ok=True)
    data = {"seeds": seeds, "player": args.player, "columns": {}, "milestones": [],
            "never_reached": [{"button": b, "why": w, "seeds": n} for (b, w), n in sorted(never.items())]}
    figures = []
    for column, title, log in PLOTS:
        d = spread(series, column)
        data["columns"][column] = d
        figures.append((column, plot(d, title, log, work, column, hours_axis)))

    rows = []
    for seed, s in zip(seeds, summaries):
        m = {"seed": seed}
        for label, key in MILESTONES:
            m[label] = first_seconds(s.get(key))
        m["deaths"] = count(s.get("deaths"))
        m["re-creations"] = count(s.get("re-creations"))
        m["rebirths"] = count(s.get("rebirths"))
        m["boss kills"] = count(s.get("boss kills"))
        m["enemy level reached"] = count(s.get("enemy level reached"))
        m["player level reached"] = count(s.get("player level reached"))
        rows.append(m)
    data["milestones"] = rows
    columns = [label for label, _ in MILESTONES] + ["deaths", "re-creations", "rebirths", "boss kills",
                                                    "enemy level reached", "player level reached"]

    def cell(v, seconds):
        if v is None:
            return "—"
        if seconds:
            return f"{v / 60:.1f} min"
        return f"{v:g}"

    timed = {label for label, _ in MILESTONES}
    table = ["<tr><th>seed</th>" + "".join(f"<th>{html.escape(c)}</th>" for c in columns) + "</tr>"]
    for m in rows:
        table.append(f"<tr><td>{m['seed']}</td>" +
                     "".join(f"<td>{cell(m[c], c in timed)}</td>" for c in columns) + "</tr>")
    med = []
    for c in columns:
        vals = [m[c] for m in rows if m[c] is not None]
        # A milestone some seeds never reached has no median worth giving.
        med.append(cell(statistics.median(vals), c in timed) if len(vals) == len(rows) else
                   f"{len(vals)} of {len(rows)}")
    table.append("<tr class='median'><td>median</td>" + "".join(f"<td>{v}</td>" for v in med) + "</tr>")

    step = series[0][1]["t"] - series[0][0]["t"] if len(series[0]) > 1 else 0
    never_html = ("<h2>Never reached</h2><ul>" +
                  "".join(f"<li><code>{html.escape(b)}</code>: {html.escape(why)}, in {n} of {len(seeds)} seeds</li>"
                          for (b, why), n in sorted(never.items())) +
                  "</ul>") if never else ""
    plots_html = "".join(f'<figure id="plot-{c}">{svg}</figure>' for c, svg in figures)
    blob = json.dumps(data).replace("</", "<\\/")
    page = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<title>Balance: {len(seeds)} seeds, {html.escape(str(args.hours))} h, {html.escape(args.player)} player</title>
<style>
body {{ font-family: sans-serif; margin: 1.5em; color: #222; }}
table {{ border-collapse: collapse; margin: 1em 0; }}
th, td {{ border: 1px solid #bbb; padding: 0.25em 0.6em; text-align: right; }}
th {{ background: #eef; }}
tr.median td {{ font-weight: bold; background: #f4f4f4; }}
.plots {{ display: flex; flex-wrap: wrap; gap: 0.5em; }}
.plots figure {{ margin: 0; }}
</style></head><body>
<h1>Balance: {len(seeds)} seeds, {html.escape(str(args.hours))} simulated hours, {html.escape(args.player)} player</h1>
<p>Each seed is one headless run (<code>idleshooter --headless --player {html.escape(args.player)} --series</code>).
The plots show the median across seeds, the quartiles and the whole range; a row every
{step:g} s.</p>
<h2>Milestones</h2>
<table>{''.join(table)}</table>
{never_html}
<h2>Series</h2>
<div class="plots">
{plots_html}
</div>
<script type="application/json" id="balance-data">{blob}</script>
</body></html>
"""
    (out / "report.html").write_text(page)


if __name__ == "__main__":
    main()
