#!/usr/bin/env python3
"""How long the circuit simulation takes over a grid of designs: 20 designs per converter.

Each design is made by the design command on the shipped catalogues (a copy of data/) and
simulated with --simulate, one design at a time (the simulation itself runs its corners and tones
at once, on every core); the seconds the simulation reports for itself are listed, with what it
found, and the slowest of each converter.

  tools/simulation_grid/simulation_grid.py BINARY [--count N] [--data DIR] [--converters LIST]

Each line gives the switched measurement's phase margin, the averaged model's and the analysed
one (the design's own loop analysis), and the load average of the machine beside the seconds.

The grid is fixed (the same designs on every run): requirements drawn in order from ranges each
converter's rules accept; a combination that breaks a rule is skipped for the next."""

import argparse
import itertools
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

GRIDS = {
    "buck": {"Vinmin": ["8", "12", "15", "20", "28"], "spread": ["2", "6", "10"],
             "Vout": ["3.3", "5", "12"], "Ilmax": [".3", ".5", ".8", "1"]},
    "boost": {"Vinmin": ["4.5", "5", "9", "12"], "spread": ["2", "4", "8"],
              "Vout": ["15", "24", "40"], "Ilmax": [".1", ".3", ".5"]},
    "buckboost": {"Vinmin": ["5", "8", "12", "15"], "spread": ["3", "5", "8"],
                  "Vout": ["-5", "-12", "-15"], "Ilmax": [".1", ".25", ".5"]},
    "flyback": {"Vinmin": ["10", "12", "18", "24"], "spread": ["2", "4", "6"],
                "Vout": ["5", "12", "15"], "Ilmax": [".3", ".5", "1"]},
}


def requirement_sets(converter):
    grid = GRIDS[converter]
    for vinmin, spread, vout, ilmax in itertools.product(
            grid["Vinmin"], grid["spread"], grid["Vout"], grid["Ilmax"]):
        vinmax = str(round(float(vinmin) + float(spread), 3))
        sets = {"Vinmin": vinmin, "Vinmax": vinmax, "Tamax": "40", "Tamin": "0"}
        if converter == "flyback":
            sets.update({"Vout1": vout, "Ilmax1": ilmax, "Ilmin1": str(float(ilmax) / 10),
                         "Diode1": "S", "transformer": "continuous"})
        else:
            sets.update({"Vout": vout, "Ilmax": ilmax, "Diode": "S"})
            if converter == "boost":
                sets["Ilmin"] = str(float(ilmax) / 10)
        yield sets


def simulate(binary, folder, converter, sets):
    command = [binary, "design", converter]
    for name, value in sets.items():
        command += ["--set", f"{name}={value}"]
    command.append("--simulate")
    run = subprocess.run(command, cwd=folder, capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        return None, None
    report = json.loads(run.stdout)
    return report.get("simulation"), report.get("loop") or {}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--data", default=os.path.join(ROOT, "data"))
    parser.add_argument("--converters", default=",".join(GRIDS),
                        help="comma-separated: " + ",".join(GRIDS))
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    folder = tempfile.mkdtemp(prefix="qx-simulation-grid-")
    try:
        for name in os.listdir(args.data):
            if name.endswith(".cmp"):
                shutil.copy(os.path.join(args.data, name), folder)
        for converter in args.converters.split(","):
            times = []
            for sets in requirement_sets(converter):
                if len(times) >= args.count:
                    break
                load = os.getloadavg()[0]
                s, analysis = simulate(binary, folder, converter, sets)
                if s is None:
                    continue
                loop = s["loop"]
                margin = loop["phase_margin_deg"]
                averaged = loop["averaged"]["phase_margin_deg"]
                analysed = analysis.get("phase_margin_deg")
                shown = lambda x: "%6.1f" % x if x is not None else "     -"
                codes = ",".join(f["code"] for f in s["findings"]) or "-"
                described = " ".join(f"{k}={v}" for k, v in sets.items()
                                     if k not in ("Tamax", "Tamin"))
                print(f"{converter:10s} {s['elapsed_s']:6.2f} s (load {load:5.1f})  "
                      f"{s['status']:9s} PM {shown(margin)} averaged {shown(averaged)} "
                      f"analysed {shown(analysed)}  "
                      f"{described}  [{codes}]"
                      + ("" if loop["measured"] else f"  not measured: {loop['message']}"))
                sys.stdout.flush()
                times.append(s["elapsed_s"])
            if times:
                times.sort()
                print(f"{converter}: {len(times)} designs, median {times[len(times) // 2]:.2f} s, "
                      f"slowest {times[-1]:.2f} s")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
