#!/usr/bin/env bash
# extract -d of many small entries against tar -xf of the same tree: 100 000 text files of 540
# bytes in 100 folders, packed at the default level and put in a tar file, each extracted into
# a fresh folder, in turn, best of RUNS runs (5 by default), in wall seconds. Expects a built
# release tree (build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demotool="$root/build/demotool"
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/tree" <<'PY'
import os, random, sys
words = ("the of and to in is was for on that with as by at from his her it an were which be "
         "this are or had").split()
pick = random.Random(5)
for d in range(100):
    folder = os.path.join(sys.argv[1], f"d{d:03}")
    os.makedirs(folder)
    for f in range(1000):
        text = ""
        while len(text) < 540:
            text += pick.choice(words) + " "
        with open(os.path.join(folder, f"f{f:04}.txt"), "w") as out:
            out.write(text[:540])
PY
"$demotool" pack -o "$work/small.dat" --root "$work/tree" "$work/tree" >/dev/null
tar -cf "$work/small.tar" -C "$work/tree" .
rm -rf "$work/tree"

echo "== extract -d of 100 000 entries of 540 bytes against tar -xf (best of $runs, load $(cut -d' ' -f1 /proc/loadavg))"
python3 - "$runs" "$demotool" "$work" <<'PY'
import os, shutil, subprocess, sys, time
runs, demotool, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
commands = {
    "demotool": lambda out: [demotool, "extract", work + "/small.dat", "-d", out],
    "tar": lambda out: ["tar", "-xf", work + "/small.tar", "-C", out],
}
best = {}
for run in range(runs):
    for name, command in commands.items():
        out = f"{work}/{name}{run}"
        os.mkdir(out)
        start = time.monotonic()
        subprocess.run(command(out), check=True)
        took = time.monotonic() - start
        best[name] = min(best.get(name, took), took)
        shutil.rmtree(out)
print(f"  demotool {best['demotool']:.2f} s, tar {best['tar']:.2f} s: "
      f"{best['demotool'] / best['tar']:.2f} of tar's time")
PY
