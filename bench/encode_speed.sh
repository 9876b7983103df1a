#!/usr/bin/env bash
# Encoded video against its anchors, each measured in the same run:
#   vs_ffmpeg  the ffmpeg program alone encoding the same RGBA frames, read raw
#              from memory, with the same x264 settings and the same sound;
#   vs_drawn   the same render drawn and read back only, nothing encoded.
# Figures are speed ratios (above 1: faster than the anchor), medians of
# rounds that run the three in a rotating order. Run from a build folder's
# parent or give the build folder: bench/encode_speed.sh [BUILD] [FILTER]
#   FILTER picks hokuva-bench rows, e.g. 'jobs:0' (the defaults, the
#   default), 'jobs:[2-6]' (the drawing-process sweep), '.' (all).
# Targets: vs_ffmpeg >= 0.95 and vs_drawn >= 0.8.
set -euo pipefail
build=${1:-build}
filter=${2:-jobs:0}
bench="$build/bin/hokuva-bench"
[[ -x $bench ]] || { echo "encode_speed.sh: no $bench (build the hokuva-bench target)" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The benchmark makes its frames under /dev/shm and reads reverb.wav beside the program.
"$bench" --benchmark_filter="BM_EncodedAgainstAnchors/.*$filter" --benchmark_format=json >"$out"
python3 - "$out" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["benchmarks"]
print(f"{'render':<44} {'encoded':>8} {'drawn':>8} {'ffmpeg':>8} {'vs_ffmpeg':>9} {'vs_drawn':>8}")
for r in rows:
    if r.get("error_occurred"):
        print(f"{r['name']}: {r.get('error_message', 'failed')}")
        continue
    print(f"{r['label']:<44} {r['encoded_fps']:8.1f} {r['drawn_fps']:8.1f} {r['ffmpeg_fps']:8.1f} "
          f"{r['vs_ffmpeg']:9.2f} {r['vs_drawn']:8.2f}")
print("frames per second; ratios are speed against the anchor in the same rounds")
PY
