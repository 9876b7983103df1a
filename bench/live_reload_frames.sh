#!/bin/sh
# Frame intervals of the viewer while it reloads a saved script of CUES cues
# (bench/big_script.py): the viewer plays it from show second AT in LOOK on an
# X server of its own; after a few seconds the script is saved again with one
# more cue, three times. Every buffer swap is timed by a preloaded shim
# (frame_times_shim.c). Printed: the longest and the median frame interval in
# the eight seconds after each save, and the same while nothing reloads.
# Usage: bench/live_reload_frames.sh [BUILD_DIR] [CUES] [AT] [LOOK]   (default: build, 1000, 567, classic)
set -eu
build=${1:-build}
cues=${2:-1000}
at=${3:-567}
look=${4:-classic}
bin="$build/bin"
[ -x "$bin/hokuva" ] && [ -x "$bin/hokuva-show" ] || { echo "live_reload_frames.sh: $bin is not built" >&2; exit 1; }
for tool in Xvfb cc; do
  command -v "$tool" >/dev/null || { echo "live_reload_frames.sh: needs $tool" >&2; exit 1; }
done
here=$(dirname "$0")
dir=$(mktemp -d)
display=:$((80 + $$ % 9))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
cc -shared -fPIC -O2 -o "$dir/frame_times.so" "$here/frame_times_shim.c" -ldl
python3 "$here/big_script.py" "$bin/hokuva-show" "$cues" >"$dir/big.show.toml"
export DISPLAY="$display"
sleep 1
now_ns() { date +%s%N; }
HOKUVA_FRAME_TIMES="$dir/frames" LD_PRELOAD="$dir/frame_times.so" \
  "$bin/hokuva" "$dir/big.show.toml" --start "$at" --look "$look" --mute --window >"$dir/out" 2>&1 &
viewer=$!
sleep 8
: >"$dir/saves"
for n in 1 2 3; do
  # A cue more, written beside and renamed over, as an editor saves.
  cp "$dir/big.show.toml" "$dir/next.toml"
  printf '\n[[cue]]\nat = %s\neffect = "peony"\nposition = "P1"\n' "$((at + 2 + n))" >>"$dir/next.toml"
  python3 -c 'import time; print(time.clock_gettime_ns(time.CLOCK_MONOTONIC))' >>"$dir/saves"
  mv "$dir/next.toml" "$dir/big.show.toml"
  sleep 8
done
# A last save that does not compile: its message shows the saves were seen.
printf '\n[[cue]]\nat = "late"\n' >>"$dir/big.show.toml"
bad=$(($(wc -l <"$dir/big.show.toml") - 1))
sleep 3
kill "$viewer" 2>/dev/null || true
wait "$viewer" 2>/dev/null || true
grep -q "big.show.toml:$bad:" "$dir/out" || { echo "live_reload_frames.sh: the viewer did not see the saves" >&2; cat "$dir/out" >&2; exit 1; }
python3 - "$dir/frames" "$dir/saves" "$cues" "$look" <<'PY'
import statistics, sys
frames = [int(l) for l in open(sys.argv[1]) if l.strip()]
saves = [int(l) for l in open(sys.argv[2]) if l.strip()]
if len(frames) < 10:
    sys.exit("live_reload_frames.sh: the viewer drew %d frames" % len(frames))
gaps = [(b, (b - a) / 1e6) for a, b in zip(frames, frames[1:])]
def within(lo, hi):
    return [g for t, g in gaps if lo <= t < hi]
quiet = within(saves[0] - 4_000_000_000, saves[0])
print("viewer, %s cues, %s look, %d frames" % (sys.argv[3], sys.argv[4], len(frames)))
print("  before any save: longest %.1f ms, median %.1f ms" % (max(quiet), statistics.median(quiet)))
for i, s in enumerate(saves):
    g = within(s, s + 8_000_000_000)
    print("  after save %d:    longest %.1f ms, median %.1f ms" % (i + 1, max(g), statistics.median(g)))
PY
