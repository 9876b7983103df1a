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
#
# Measured on a shared 15-processor machine (load average 15-35 from other
# work), susuki from 0 to 12 s at 1280x720p30, five rounds:
#   defaults (6 drawing processes)  encoded  drawn  ffmpeg  vs_ffmpeg  vs_drawn
#   classic                           145.2  341.8   155.6       0.93      0.42
#   night                              91.6  103.2   109.9       0.83      0.89
#   sweep (jobs:[2-6]), vs_ffmpeg / vs_drawn:
#     classic  jobs 2 0.90/0.51  jobs 3 0.85/0.40  jobs 4 0.84/0.42  jobs 6 1.05/0.40
#     night    jobs 2 0.52/0.86  jobs 3 0.67/0.77  jobs 4 0.72/0.81  jobs 6 0.73/0.79
# Neither target can hold for both at once while the drawing and x264 run
# at such different speeds: classic draws twice as fast as ffmpeg encodes,
# so 0.8x of drawing would be faster than ffmpeg alone; night draws slower
# than ffmpeg encodes, which bounds it below ffmpeg's speed.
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
