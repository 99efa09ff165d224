#!/usr/bin/env bash
# Builds the release preset and runs every benchmark; the figures go to standard output, for
# docs/benchmarks.md. Speeds are compared with Debian's unar on the same data in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >/dev/null
cores=$(nproc)
echo "# $(date -u +%Y-%m-%d), $(uname -m), $cores cores: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"

# The packer's part writes build/bench/large.dat (mixed data, its originals beside it) and
# prints the packing figures.
[[ -x "$root/bench/pack.sh" ]] && "$root/bench/pack.sh"

echo "## Decoder in memory"
archives=()
[[ -d "$root/../shared/fixtures/rar" ]] && archives+=("$root/../shared/fixtures/rar/Rar2.rar")
[[ -f "$root/build/bench/large.dat" ]] && archives+=("$root/build/bench/large.dat")
"$root/build/bench/unpack_bench" --benchmark_min_time=1 "${archives[@]}" 2>/dev/null | grep UnpackEntry

"$root/bench/extract_vs_unar.sh" "${archives[@]}"
