#!/usr/bin/env python3
"""Characterisation of the whole program: what two builds give for the same inputs.

Generates a fixed set of cases (seeded, so the same on every run) and runs one qxdesign binary on
each, keeping everything the run leaves behind: the screen log, the printer bytes, the design
files it saved, the schematic, Bode and waveform pictures, the report JSON, the netlist, standard
output and error, and the exit status. Two result folders are then compared file by file.

  tools/characterise/characterise.py run BINARY RESULTS [--data DIR] [--jobs N] [--only PREFIX]
                                         [--count N] [--simulate]
  tools/characterise/characterise.py compare RESULTS_A RESULTS_B [--show N]

The cases:
  dialogue-*  key scripts through the dialogue of every converter: requirements drawn from
              sensible ranges (and some broken ones), then questions answered by a seeded walk
              over the keys each question takes (the review and its Bode plot, component edits,
              thermal checks, saving, recalling, printing, ESC);
  recall-*    the golden design files recalled, reviewed, changed and printed;
  design-*    the design command over a grid of requirements, with every output (design file,
              bill of materials, schematic, Bode plot, PDF as text), and the report command on
              the design file it saved;
  sweep-*     sweeps of every converter, plain, with --alternatives and with --best.
With --simulate, a few dialogue cases also simulate on the review (S, W, N): slow.

The data folder (catalogues and readme.doc) is data/ of this tree unless --data names another,
so two binaries can be compared on the same catalogues.

BINARY is a program as the build or an install lays it out (build/<preset>/src/qxdesign, or
bin/qxdesign under an install prefix): it finds its page library, which draws the PDF and PNG
pages, in lib/qxdesign beside its folder. A program copied elsewhere on its own cannot make
pages; keep one by installing it (cmake --install BUILD --prefix DIR)."""

import argparse
import concurrent.futures
import difflib
import filecmp
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
GOLDEN = os.path.join(ROOT, "tests", "files", "golden")

CONVERTERS = {"boost": "1", "flyback": "2", "buck": "3", "buckboost": "4"}


def pick(rng, values):
    return values[rng.randrange(len(values))]


def number_keys(rng, value):
    """A number as a person types it, now and then with a scale letter or an exponent."""
    text = value
    r = rng.random()
    if r < 0.08 and "." in text and not text.startswith("-"):
        text = text + "0"
    return text


def common_requirements(rng, step_down):
    vinmin = pick(rng, ["4.5", "5", "8", "10", "12", "15", "20", "24", "28", "36"])
    spread = pick(rng, ["0", "1", "2", "4", "6", "10", "20"])
    vinmax = str(round(float(vinmin) + float(spread), 3))
    if rng.random() < 0.05:
        vinmax = str(round(float(vinmin) - 1, 3))  # broken: Vinmax below Vinmin
    tamax = pick(rng, ["25", "30", "40", "50", "70", "85", "125"])
    tamin = pick(rng, ["-55", "-40", "-10", "0", "10"])
    if rng.random() < 0.03:
        tamin = str(int(tamax) + 5)  # broken: Tamin above Tamax
    return vinmin, vinmax, tamax, tamin


def requirements_keys(rng, converter, outputs):
    """The keys of the whole input column, End included."""
    vinmin, vinmax, tamax, tamin = common_requirements(rng, converter in ("buck", "buckboost"))
    values = [vinmin, vinmax, tamax, tamin]
    diode = lambda: pick(rng, ["S", "F", "s", "f"])
    if converter == "buck":
        top = float(vinmin)
        vout = pick(rng, ["3.3", "5", "5", "9", "12", "15", str(round(top * 0.6, 2)), "2"])
        values += [vout, pick(rng, [".2", ".5", ".8", "1", "1.5", "2", "3"]), diode()]
        extra = [pick(rng, ["", ".05", ".1", "20m"])]
    elif converter == "buckboost":
        vout = pick(rng, ["-5", "-9", "-12", "-15", "-24", "5", "-3.3"])
        values += [vout, pick(rng, [".1", ".25", ".4", ".8", "1.2"]), diode()]
        extra = [pick(rng, ["", ".05", ".1"])]
    elif converter == "boost":
        vout = pick(rng, ["12", "15", "24", "28", "40", "48", str(round(float(vinmax) + 3, 2))])
        ilmax = pick(rng, [".05", ".1", ".2", ".5", "1"])
        values += [vout, ilmax, pick(rng, ["0", ".01", ".05", "10m"]), diode()]
        extra = [pick(rng, ["", ".05", ".1"])]
    else:
        values_out = []
        for n in range(outputs):
            vout = pick(rng, ["5", "12", "-12", "15", "-15", "24", "3.3", "-5"])
            ilmax = pick(rng, [".1", ".2", ".3", ".5", "1"])
            ilmin = pick(rng, [".01", ".05", ".1", "0"])
            values_out += [vout, ilmax, ilmin, diode(), pick(rng, ["", ".05", ".1"])]
        keys = "".join(number_keys(rng, v) + "<Enter>" for v in values)
        keys += "".join((v + "<Enter>") if v else "<Enter>" for v in values_out)
        return keys + "<End>\n"
    keys = "".join(number_keys(rng, v) + "<Enter>" for v in values)
    keys += "".join((v + "<Enter>") if v else "<Enter>" for v in extra)
    return keys + "<End>\n"


# Answers to the dialogue's questions, drawn with weights; each a few keys.
def answer_token(rng, name_counter):
    r = rng.random()
    if r < 0.22:
        return "y "
    if r < 0.50:
        return "n "
    if r < 0.56:
        return "x "
    if r < 0.60:
        return pick(rng, ["t ", "k ", "T ", "K "])
    if r < 0.64:
        return pick(rng, ["l ", "i ", "c ", "d ", "L ", "I ", "C ", "D "])
    if r < 0.68:  # a number typed at a number question
        return pick(rng, ["5<Enter> ", "330u<Enter> ", "1.5m<Enter> ", "2.5<Enter> ", ".1<Enter> ",
                          "0<Enter> ", "3.3m<Enter> ", "<Enter> ", "100u<Enter> ", "10<Enter> "])
    if r < 0.74:  # the review and what it offers
        return "<F2> " + " ".join(pick(rng, ["b", "x", "<Down>", "<PgDn>", "<Up>", "n"])
                                   for _ in range(rng.randrange(0, 3))) + " <End> "
    if r < 0.80:  # an edit in a column
        moves = " ".join("<Down>" for _ in range(rng.randrange(0, 9)))
        value = pick(rng, ["1 0 K", "4 7 0 u", "2 2 0 u", "1 0 0 u", "3 3 0 0", ". 1", "5 m",
                           "1 e - 3", "9 9 9 M"])
        return "%s %s <Enter> <End> " % (moves, value)
    if r < 0.84:  # a file name
        name_counter[0] += 1
        return " ".join("d%d.dsn" % name_counter[0]) + " <Enter> "
    if r < 0.87:
        return pick(rng, ["<Esc> n ", "<Esc> <Esc> ", "<Esc> y "])
    if r < 0.90:
        return pick(rng, ["<End> ", "<Enter> ", "<Up> ", "<Down> ", "<Right> ", "<Left> "])
    if r < 0.93:
        return pick(rng, ["1 ", "2 ", "3 ", "4 ", "o ", "q ", "<F1> <Esc> "])
    if r < 0.96:
        return pick(rng, ["<Ahead> <Esc> ", "<Ahead:2> <Esc> "])
    return pick(rng, ["s ", "f ", "S ", "F "])


def dialogue_script(rng, converter, simulate):
    outputs = rng.randrange(1, 4) if converter == "flyback" else 0
    keys = "x x\n"
    keys += "n " + CONVERTERS[converter] + (" %d" % outputs if outputs else "") + "\n"
    keys += requirements_keys(rng, converter, outputs)
    counter = [0]
    for _ in range(rng.randrange(8, 70)):
        keys += answer_token(rng, counter)
    if simulate:
        keys += " <F2> s w x n <End> "
    # Walk out: no to everything, which ends at "Do another circuit?"
    keys += "\n" + walk_out(rng, 14)
    return keys


def walk_out(rng, most):
    """No to every question, and End in a column, which ends at "Do another circuit?"."""
    return " ".join(pick(rng, ["n", "n <End>", "<End> n"]) for _ in range(rng.randrange(0, most)))


def recall_script(rng, name):
    keys = "x x\n o " + " ".join(name) + " <Enter>\n"
    counter = [0]
    for _ in range(rng.randrange(4, 40)):
        keys += answer_token(rng, counter)
    keys += "\n" + walk_out(rng, 12) + "\n"
    return keys


DESIGN_GRID = {
    "buck": [
        "Vinmin=12 Vinmax=15 Tamax=30 Tamin=-10 Vout=5.5 Ilmax=800m Diode=F package=T",
        "Vinmin=10 Vinmax=14 Tamax=50 Tamin=0 Vout=5 Ilmax=1",
        "Vinmin=10 Vinmax=14 Tamax=85 Tamin=0 Vout=5 Ilmax=1 package=T",
        "Vinmin=28 Vinmax=40 Tamax=50 Tamin=0 Vout=24 Ilmax=1 package=T",
        "Vinmin=15 Vinmax=30 Tamax=40 Tamin=0 Vout=12 Ilmax=0.2",
        "Vinmin=24 Vinmax=40 Tamax=40 Tamin=0 Vout=15 Ilmax=0.5 inductor=L L=330u",
        "Vinmin=12 Vinmax=20 Tamax=40 Tamin=0 Vout=5 Ilmax=1 inductor=I I=0.3 package=K heatsink=5",
        "Vinmin=8 Vinmax=9 Tamax=40 Tamin=-55 Vout=3.3 Ilmax=2",
        "Vinmin=20 Vinmax=25 Tamax=40 Tamin=0 Vout=3.3 Ilmax=0.05",
    ],
    "boost": [
        "Vinmin=10 Vinmax=14 Tamax=40 Tamin=-10 Vout=24 Ilmax=.5 Ilmin=.05 Diode=S",
        "Vinmin=4.5 Vinmax=5.5 Tamax=40 Tamin=0 Vout=12 Ilmax=0.5 Ilmin=0.05",
        "Vinmin=10 Vinmax=14 Tamax=40 Tamin=0 Vout=40 Ilmax=0.2 Ilmin=0.02",
        "Vinmin=5 Vinmax=9 Tamax=40 Tamin=0 Vout=15 Ilmax=0.3 Ilmin=0.01 package=T",
        "Vinmin=12 Vinmax=15 Tamax=50 Tamin=0 Vout=48 Ilmax=0.1 Ilmin=0.01",
        "Vinmin=5 Vinmax=6 Tamax=40 Tamin=0 Vout=12 Ilmax=0.2 Ilmin=0 inductor=L L=100u",
    ],
    "buckboost": [
        "Vinmin=12 Vinmax=20 Tamax=30 Tamin=-10 Vout=-9 Ilmax=.4 Diode=F package=T",
        "Vinmin=8 Vinmax=16 Tamax=40 Tamin=0 Vout=-15 Ilmax=0.25",
        "Vinmin=10 Vinmax=14 Tamax=40 Tamin=0 Vout=-5 Ilmax=0.5 package=K heatsink=10",
        "Vinmin=20 Vinmax=30 Tamax=40 Tamin=0 Vout=-12 Ilmax=0.8",
        "Vinmin=5 Vinmax=6 Tamax=40 Tamin=0 Vout=-5 Ilmax=0.1",
    ],
    "flyback": [
        "Vinmin=10 Vinmax=15 Tamax=25 Tamin=0 Vout1=12 Ilmax1=.3 Ilmin1=.1 Diode1=S "
        "Vout2=-12 Ilmax2=.3 Ilmin2=.1 Diode2=F",
        "Vinmin=10.8 Vinmax=13.2 Tamax=40 Tamin=0 Vout1=5 Ilmax1=1 Ilmin1=0.1 Vout2=-12 "
        "Ilmax2=0.2 Ilmin2=0.02 transformer=continuous",
        "Vinmin=10 Vinmax=15 Tamax=25 Tamin=0 Vout1=5 Ilmax1=1 Ilmin1=.2 Vout2=-12 Ilmax2=.2 "
        "Ilmin2=.05 Vout3=12 Ilmax3=.2 Ilmin3=.05 transformer=discontinuous package=T",
        "Vinmin=20 Vinmax=30 Tamax=40 Tamin=0 Vout1=5 Ilmax1=0.5 Ilmin1=0.05 "
        "transformer=discontinuous",
        "Vinmin=12 Vinmax=15 Tamax=40 Tamin=0 Vout1=24 Ilmax1=0.2 Ilmin1=0.02 transformer=custom "
        "Lp=200u N1=2",
    ],
}

SWEEPS = {
    "buck": ["Vinmin=12 Vinmax=15 Tamax=30 Tamin=-10 Vout=3.3,5,9 Ilmax=0.2:1.2:0.5"],
    "boost": ["Vinmin=5 Vinmax=9 Tamax=40 Tamin=0 Vout=12,15,24 Ilmax=0.1:0.5:0.2 Ilmin=0.01"],
    "buckboost": ["Vinmin=10 Vinmax=14 Tamax=40 Tamin=0 Vout=-5,-12 Ilmax=0.2,0.5"],
    "flyback": ["Vinmin=10 Vinmax=15 Tamax=25 Tamin=0 Vout1=5,12 Ilmax1=0.2,0.5 Ilmin1=0.02 "
                "transformer=discontinuous"],
}


def cases(count, simulate):
    """Every case: (name, kind, payload)."""
    rng = random.Random(20270104)
    out = []
    per = max(1, count // 4)
    for converter in CONVERTERS:
        for i in range(per):
            out.append(("dialogue-%s-%04d" % (converter, i), "keys",
                        dialogue_script(rng, converter, False)))
        if simulate:
            for i in range(3):
                out.append(("dialogue-%s-sim%d" % (converter, i), "keys",
                            dialogue_script(rng, converter, True)))
    for name in sorted(os.listdir(GOLDEN)):
        for i in range(12):
            out.append(("recall-%s-%02d" % (name[:-4], i), "keys", recall_script(rng, name)))
    for converter, grid in DESIGN_GRID.items():
        for i, sets in enumerate(grid):
            out.append(("design-%s-%02d" % (converter, i), "design", (converter, sets.split())))
    for converter, grid in SWEEPS.items():
        for i, sets in enumerate(grid):
            for flags in ([], ["--alternatives"], ["--alternatives", "--best"]):
                tag = "".join(f[2] for f in flags)
                out.append(("sweep-%s-%d%s" % (converter, i, tag), "sweep",
                            (converter, sets.split(), flags)))
    return out


def environment():
    env = {k: v for k, v in os.environ.items()
           if k in ("PATH", "HOME", "LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS")}
    env["LANG"] = "C.UTF-8"
    env["LC_ALL"] = "C.UTF-8"
    env["TZ"] = "UTC"
    env["SOURCE_DATE_EPOCH"] = "0"
    return env


def prepare_work(data, work):
    os.makedirs(work)
    for name in os.listdir(data):
        if name.endswith(".cmp") or name == "readme.doc":
            shutil.copy(os.path.join(data, name), work)
    for name in os.listdir(GOLDEN):
        shutil.copy(os.path.join(GOLDEN, name), work)


def pdf_as_text(path):
    """A PDF's pages as text: its bytes carry a date."""
    try:
        text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                              timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        text = b"(pdftotext missing)\n"
    os.remove(path)
    with open(path + ".txt", "wb") as f:
        f.write(text)


def run_case(binary, data, results, case):
    name, kind, payload = case
    outdir = os.path.join(results, name)
    shutil.rmtree(outdir, ignore_errors=True)
    scratch = tempfile.mkdtemp(prefix="qxchar-")
    work = os.path.join(scratch, "work")
    prepare_work(data, work)
    before = set(os.listdir(work))
    env = environment()
    if kind == "keys":
        keys = os.path.join(scratch, "keys.txt")
        with open(keys, "w") as f:
            f.write(payload)
        argv = [binary, "-C", work, "--keys", keys, "--screen-log", "screen.log", "--printer",
                "printer.prn", "--schematic-png", "schematic%d.png", "--bode-png", "bode%d.png",
                "--report", "report.json"]
        if "sim" in name:
            argv += ["--waveform-png", "waveform%d.png"]
    elif kind == "design":
        converter, sets = payload
        argv = [binary, "-C", work, "design", converter]
        for s in sets:
            argv += ["--set", s]
        argv += ["--save", "out.dsn", "--bom", "out.csv", "--schematic-png", "schematic.png",
                 "--bode-png", "bode.png", "--pdf", "out.pdf"]
    else:
        converter, sets, flags = payload
        argv = [binary, "-C", work, "sweep", converter]
        for s in sets:
            argv += ["--set", s]
        argv += flags
    try:
        proc = subprocess.run(argv, cwd=work, env=env, capture_output=True, timeout=300)
        status, stdout, stderr = proc.returncode, proc.stdout, proc.stderr
    except subprocess.TimeoutExpired as e:
        status, stdout, stderr = "timeout", e.stdout or b"", e.stderr or b""
    if kind == "design" and status in (0, 4):
        # The saved design recalled by the report command.
        if os.path.exists(os.path.join(work, "out.dsn")):
            rep = subprocess.run([binary, "-C", work, "report", "out.dsn", "--bom", "report.csv"],
                                 cwd=work, env=env, capture_output=True, timeout=300)
            with open(os.path.join(work, "report.stdout"), "wb") as f:
                f.write(rep.stdout)
            with open(os.path.join(work, "report.stderr"), "wb") as f:
                f.write(rep.stderr + b"\nexit %d\n" % rep.returncode)
    os.makedirs(outdir)
    for entry in sorted(os.listdir(work)):
        path = os.path.join(work, entry)
        if entry in before and entry.endswith((".cmp", ".doc")):
            continue
        if entry in before and filecmp.cmp(path, os.path.join(GOLDEN, entry), shallow=False):
            continue
        if os.path.isfile(path):
            shutil.copy(path, outdir)
            if entry.endswith(".pdf"):
                pdf_as_text(os.path.join(outdir, entry))
    with open(os.path.join(outdir, "stdout"), "wb") as f:
        f.write(stdout)
    with open(os.path.join(outdir, "stderr"), "wb") as f:
        # The folder of the run is a temporary one: not part of what the program says.
        f.write(stderr.replace(work.encode(), b"WORK"))
    with open(os.path.join(outdir, "status"), "w") as f:
        f.write("%s\n" % status)
    if kind == "keys":
        with open(os.path.join(outdir, "keys.txt"), "w") as f:
            f.write(payload)
    for entry in os.listdir(outdir):
        path = os.path.join(outdir, entry)
        if entry in ("stdout", "stderr", "screen.log", "report.json") or entry.endswith(".txt"):
            with open(path, "rb") as f:
                content = f.read()
            content = content.replace(work.encode(), b"WORK")
            # How long a simulation took is the machine's, not the program's.
            content = re.sub(rb'("elapsed_s": )[0-9.e+-]+', rb"\1T", content)
            content = re.sub(rb"(completed in )[0-9.]+ (ms|s) ( *)",
                             lambda m: m.group(1) + b"T" + b" " * (len(m.group(0)) - len(m.group(1)) - 1),
                             content)
            with open(path, "wb") as f:
                f.write(content)
    shutil.rmtree(scratch, ignore_errors=True)
    return name, status


def command_run(args):
    binary = os.path.abspath(args.binary)
    data = os.path.abspath(args.data or os.path.join(ROOT, "data"))
    results = os.path.abspath(args.results)
    os.makedirs(results, exist_ok=True)
    all_cases = [c for c in cases(args.count, args.simulate) if c[0].startswith(args.only)]
    statuses = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for name, status in pool.map(lambda c: run_case(binary, data, results, c), all_cases):
            statuses[name] = status
    summary = {}
    for status in statuses.values():
        summary[str(status)] = summary.get(str(status), 0) + 1
    print("%d cases in %s; exit statuses: %s" % (len(all_cases), results,
          ", ".join("%s: %d" % kv for kv in sorted(summary.items()))))
    return 0


def command_compare(args):
    a, b = os.path.abspath(args.a), os.path.abspath(args.b)
    names = sorted(set(os.listdir(a)) | set(os.listdir(b)))
    differing = []
    for name in names:
        pa, pb = os.path.join(a, name), os.path.join(b, name)
        if not os.path.isdir(pa) or not os.path.isdir(pb):
            differing.append((name, ["(case only in one result)"]))
            continue
        files = sorted(set(os.listdir(pa)) | set(os.listdir(pb)))
        changed = [f for f in files
                   if not (os.path.exists(os.path.join(pa, f)) and os.path.exists(os.path.join(pb, f))
                           and filecmp.cmp(os.path.join(pa, f), os.path.join(pb, f),
                                           shallow=False))]
        if changed:
            differing.append((name, changed))
    print("%d cases compared, %d differ" % (len(names), len(differing)))
    kinds = {}
    for name, changed in differing:
        for f in changed:
            kinds[f] = kinds.get(f, 0) + 1
    for f, n in sorted(kinds.items(), key=lambda kv: -kv[1]):
        print("  %-24s differs in %d cases" % (f, n))
    for name, changed in differing[: args.show]:
        print("\n== %s: %s" % (name, ", ".join(changed)))
        for f in changed:
            pa, pb = os.path.join(a, name, f), os.path.join(b, name, f)
            if f.endswith(".png") or not (os.path.exists(pa) and os.path.exists(pb)):
                continue
            with open(pa, "rb") as fa, open(pb, "rb") as fb:
                la = fa.read().decode("utf-8", "replace").splitlines()
                lb = fb.read().decode("utf-8", "replace").splitlines()
            diff = list(difflib.unified_diff(la, lb, f, f, lineterm="", n=1))
            print("\n".join(diff[:40]))
    return 1 if differing else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    run = sub.add_parser("run")
    run.add_argument("binary")
    run.add_argument("results")
    run.add_argument("--data")
    run.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    run.add_argument("--only", default="")
    run.add_argument("--count", type=int, default=1400)
    run.add_argument("--simulate", action="store_true")
    compare = sub.add_parser("compare")
    compare.add_argument("a")
    compare.add_argument("b")
    compare.add_argument("--show", type=int, default=5)
    args = parser.parse_args()
    return command_run(args) if args.command == "run" else command_compare(args)


if __name__ == "__main__":
    sys.exit(main())
