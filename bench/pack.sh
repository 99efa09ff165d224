#!/usr/bin/env bash
# Packing figures: speed and ratio per level on a mixed sample and on each kind of data in it,
# level 5 against the real packing tool and xz -9 on the three files of Rar2.rar, repeats in
# sound and noise against xz, packed data against storing it, the default level against
# gzip -6 on programs, a folder of five kinds on one thread and on every core, each kind on one
# thread against libdeflate, xz and zstd, and the large test
# archive build/bench/large.dat (its files in build/bench/large/) packed at the default level,
# for the extraction benchmark. Expects a built release tree (build/). PACK_FILTER limits the
# first part to the pack_bench benchmarks it matches (a regular expression).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
demotool="$build/demotool"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Others' builds share the machine: each figure is the fastest of several runs (PACK_RUNS, 3 by
# default), in processor time on one core.
runs=${PACK_RUNS:-3}
echo "== packing speed and ratio per level and kind of data (one core, best of $runs runs)"
echo "  load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/pack_bench" --benchmark_repetitions="$runs" --benchmark_format=json \
  ${PACK_FILTER:+--benchmark_filter="$PACK_FILTER"} 2>/dev/null | python3 -c '
import json, sys
best = {}
for run in json.load(sys.stdin)["benchmarks"]:
    if run.get("run_type") != "iteration":
        continue
    kind, level = run["name"].split("/")[1:3]
    seconds = run["cpu_time"] / 1000  # reported in milliseconds
    key = (kind, int(level))
    if key not in best or seconds < best[key][0]:
        best[key] = (seconds, run["bytes"], run["ratio"])
kinds = list(dict.fromkeys(kind for kind, _ in best))
levels = sorted({level for _, level in best})
print("  MB/s (ratio)  " + "".join(f"{k:>18}" for k in kinds))
for level in levels:
    cells = []
    for k in kinds:
        seconds, size, ratio = best[(k, level)]
        cells.append(f"{size / seconds / 1e6:8.2f} ({ratio:.4f})")
    print(f"  level {level}       " + "".join(f"{c:>18}" for c in cells))'
echo "  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== repeats where the audio mode tempts, against xz (sizes in bytes)"
"$build/bench/pack_bench" --write-cases "$work/cases"
for level in 1 3 5; do
  "$build/bench/pack_bench" --modes "$level" "$work/cases/looped-sound.pcm" \
    "$work/cases/repeated-noise.bin" | while read -r path size packed normal audio; do
    printf '  level %d  %-20s %8d -> %7d  (%d normal, %d audio blocks)\n' "$level" \
      "$(basename "$path")" "$size" "$packed" "$normal" "$audio"
  done
done
echo "  xz, 1 MiB dictionary: looped-sound.pcm -> $(xz -c --lzma2=preset=6,dict=1MiB "$work/cases/looped-sound.pcm" | wc -c)"
echo "  xz -6:                repeated-noise.bin -> $(xz -c -6 "$work/cases/repeated-noise.bin" | wc -c)"

echo "== packed data (gzip -6 of mixed files) at the default level, against storing it"
"$build/bench/pack_bench" --write-corpus "$work/gz-source" 36
mkdir -p "$work/gz"
for file in "$work/gz-source"/*; do gzip -6 -n -c "$file" >"$work/gz/$(basename "$file").gz"; done
"$build/bench/pack_bench" --modes 3 "$work/gz"/*.gz | python3 -c '
import sys
size = packed = audio = 0
for line in sys.stdin:
    _, s, p, _, a = line.split()
    size += int(s); packed += min(int(p), int(s)); audio += int(a) > 0
print(f"  {size} bytes of .gz files -> {packed} ({packed / size:.4f} of stored), "
      f"{audio} entries with audio blocks")'

echo "== the default level against gzip -6 on programs (processor time, best of $runs, alternating)"
# Programs every machine that runs the tests has (about 39 MB).
programs=()
for name in cmake ctest cpack python3 unar; do
  [[ -x /usr/bin/$name ]] && programs+=("$(readlink -f "/usr/bin/$name")")
done
mkdir -p "$work/programs"
cp "${programs[@]}" "$work/programs/"
python3 - "$runs" "$demotool" "$work" <<'PY'
import os, resource, subprocess, sys
runs, demotool, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
folder = work + "/programs"
files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
size = sum(os.path.getsize(f) for f in files)
def seconds(command, **kwargs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, **kwargs)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
ours = theirs = None
for _ in range(runs):
    t = seconds([demotool, "pack", "-o", work + "/programs.dat", "--root", folder, folder],
                stdout=subprocess.DEVNULL)
    ours = t if ours is None else min(ours, t)
    with open(work + "/programs.gz", "wb") as out:
        t = seconds(["gzip", "-6", "-n", "-c", *files], stdout=out)
    theirs = t if theirs is None else min(theirs, t)
packed, gzipped = os.path.getsize(work + "/programs.dat"), os.path.getsize(work + "/programs.gz")
print(f"  {len(files)} programs, {size} bytes: demotool pack {size / ours / 1e6:.1f} MB/s "
      f"to {packed}, gzip -6 {size / theirs / 1e6:.1f} MB/s to {gzipped}; "
      f"speed {theirs / ours:.2f}x gzip's, size {packed / gzipped:.3f} of gzip's")
PY

echo "== level 5 against the real tool (best mode) on Rar2.rar"
fixture="$root/../shared/fixtures/rar/Rar2.rar"
if [[ -f "$fixture" ]] && command -v unar >/dev/null; then
  unar -q -D -o "$work/rar2" "$fixture" >/dev/null
  "$demotool" pack -o "$work/rar2.dat" --level 5 --root "$work/rar2" "$work/rar2" >/dev/null
  xz_total=0
  while IFS= read -r -d '' file; do
    xz_total=$(( xz_total + $(xz -9 -c "$file" | wc -c) ))
  done < <(find "$work/rar2" -type f -print0)
  "$demotool" list --json "$work/rar2.dat" | XZ_TOTAL=$xz_total python3 -c '
import json, os, sys
reference = {"exe/test.exe": 18349, "jpg/test.jpg": 38952}  # the text file took 2706
entries = json.load(sys.stdin)["entries"]
total = 0
for e in entries:
    ref = reference.get(e["name"], 2706)
    total += e["packedSize"]
    # Names come as Latin-1 code points of their bytes; the last one is UTF-8 text.
    name = e["name"].encode("latin-1").decode("utf-8", "replace")
    size, packed = e["unpackedSize"], e["packedSize"]
    print(f"  {name:16} {size:7} bytes -> {packed:6} (real tool {ref})")
xz = os.environ["XZ_TOTAL"]
print(f"  total {total} bytes (real tool 60007, xz -9 {xz})")'
else
  echo "  skipped: Rar2.rar or unar missing"
fi

echo "== every core: a 40 MB folder of five kinds, --threads 1 against --threads $(nproc) (wall)"
# Text (eight files of 1 MB), source (8 MB of system headers), a program (8 MB of cmake), sound
# (8 MB) and image rows (four files of 2 MB). Level 3 best of the runs, level 5 once (minutes).
"$build/bench/pack_bench" --write-corpus "$work/corpus" 50
mkdir -p "$work/forty"
for i in 0 1 2 3 4 5 6 7; do cp "$work/corpus/text$i.bin" "$work/forty/text$i.txt"; done
find /usr/include -name '*.h' -print0 | sort -z | xargs -0 cat 2>/dev/null | head -c 8000000 \
  >"$work/forty/source.h" || true
head -c 8000000 "$(readlink -f /usr/bin/cmake)" >"$work/forty/program.bin"
cp "$work/corpus/music0.bin" "$work/forty/music.pcm"
cp "$work/corpus"/image*.rgb "$work/forty/"
python3 - "$runs" "$demotool" "$work" "$(nproc)" <<'PY'
import os, subprocess, sys, time
runs, demotool, work, cores = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
folder = work + "/forty"
size = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))
for level, tries in ((3, runs), (5, 1)):
    best, archives = {}, {}
    for _ in range(tries):
        for threads in (1, cores):
            out = f"{work}/forty-{level}-{threads}.dat"
            start = time.monotonic()
            subprocess.run([demotool, "pack", "-o", out, "--level", str(level), "--threads",
                            str(threads), "--root", folder, folder], check=True,
                           stdout=subprocess.DEVNULL)
            took = time.monotonic() - start
            best[threads] = min(best.get(threads, took), took)
            archives[threads] = open(out, "rb").read()
    same = "the same bytes" if archives[1] == archives[cores] else "DIFFERENT bytes"
    print(f"  level {level}: {size} bytes, 1 thread {best[1]:.2f} s, {cores} threads "
          f"{best[cores]:.2f} s: {best[1] / best[cores]:.1f}x, {len(archives[1])} bytes, {same}")
PY
echo "  load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== one thread per kind: the default level against libdeflate-gzip -6, level 5 against xz -9 and zstd -19 (8 MiB and 1 MiB windows)"
# 2 MB of each kind of the folder above (the start of each text and image file), processor seconds, the default level best of
# the runs and level 5 once; "time" is ours over the reference's, "size" likewise.
mkdir -p "$work/kinds"
head -q -c 250000 "$work/forty"/text*.txt >"$work/kinds/text"
for kind in source.h program.bin music.pcm; do head -c 2000000 "$work/forty/$kind" >"$work/kinds/${kind%.*}"; done
head -q -c 500000 "$work/forty"/image*.rgb >"$work/kinds/images"
python3 - "$runs" "$demotool" "$work" <<'PY'
import os, resource, shutil, subprocess, sys
runs, demotool, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def timed(command, out, tries):
    best = None
    for _ in range(tries):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        with open(out, "wb") as sink:
            subprocess.run(command, check=True, stdout=sink)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        took = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
        best = took if best is None else min(best, took)
    return best, os.path.getsize(out)
def ours(level, path, tries):
    archive = f"{work}/kind-{level}.dat"
    command = [demotool, "pack", "-o", archive, "--level", str(level), "--threads", "1",
               "--root", os.path.dirname(path), path]
    seconds, _ = timed(command, os.devnull, tries)
    return seconds, os.path.getsize(archive)
# zstd -19 reaches 8 MiB back; at the format's 1 MiB window too, to tell what reach alone gives.
references = [(3, "libdeflate-gzip -6", ["libdeflate-gzip", "-6", "-c"], runs),
              (5, "xz -9", ["xz", "-9", "-c"], 1), (5, "zstd -19", ["zstd", "-19", "-c"], 1),
              (5, "zstd -19 --zstd=wlog=20", ["zstd", "-19", "--zstd=wlog=20", "-c"], 1)]
for kind in ("text", "source", "program", "music", "images"):
    path = f"{work}/kinds/{kind}"
    mine = {3: ours(3, path, runs), 5: ours(5, path, 1)}
    cells = []
    for level, name, command, tries in references:
        if shutil.which(command[0]) is None:
            cells.append(f"{name}: not installed")
            continue
        seconds, size = timed(command + [path], f"{work}/kind.ref", tries)
        cells.append(f"level {level} / {name}: time {mine[level][0] / seconds:.2f}, "
                     f"size {mine[level][1] / size:.3f}")
    print(f"  {kind:8} " + "; ".join(cells))
PY

echo "== large test archive"
rm -rf "$build/bench/large" "$build/bench/large.dat"
"$build/bench/pack_bench" --write-corpus "$build/bench/large" 50
size=$(du -sb "$build/bench/large" | cut -f1)
# Processor seconds of the whole command (reading, checksums and writing included), best of
# the runs.
python3 - "$runs" "$size" "$demotool" "$build/bench/large" "$build/bench/large.dat" <<'PY'
import os, resource, subprocess, sys
runs, size, demotool, folder, archive = int(sys.argv[1]), int(sys.argv[2]), *sys.argv[3:]
best = None
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([demotool, "pack", "-o", archive, "--root", folder, folder], check=True,
                   stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds = after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime
    best = seconds if best is None else min(best, seconds)
packed = os.path.getsize(archive)
print(f"  {size} bytes in {best:.2f} s of one core at the default level: "
      f"{size / best / 1e6:.1f} MB/s, archive {packed} bytes ({packed / size:.3f})")
PY
echo "  written: $build/bench/large.dat, files in $build/bench/large/"
