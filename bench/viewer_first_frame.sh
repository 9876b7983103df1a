#!/bin/sh
# How soon the viewer shows its first lit frame of a show of real size, and
# its peak memory while it plays a few seconds: a script of CUES cues over an
# hour on 20 positions (bench/big_script.py), opened at show second AT (the
# busiest, so the first frame has bursts in it), on an X server of its own.
# The first frame is the first grab of the screen with lit pixels; grabs are
# about a tenth of a second apart, which bounds the figure's resolution.
# Usage: bench/viewer_first_frame.sh [BUILD_DIR] [CUES] [AT]   (default: build, 10000, 567)
set -eu
build=${1:-build}
cues=${2:-10000}
at=${3:-567}
bin="$build/bin"
[ -x "$bin/hokuva" ] && [ -x "$bin/hokuva-show" ] || { echo "viewer_first_frame.sh: $bin is not built" >&2; exit 1; }
for tool in Xvfb ffmpeg xdotool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "viewer_first_frame.sh: needs $tool" >&2; exit 1; }
done
here=$(dirname "$0")
dir=$(mktemp -d)
display=:$((90 + $$ % 9))
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
python3 "$here/big_script.py" "$bin/hokuva-show" "$cues" >"$dir/big.show.toml"
export DISPLAY="$display"
sleep 1
lit() {
  ffmpeg -loglevel quiet -f x11grab -video_size 1280x720 -i "$display" -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null |
    python3 -c 'import sys; d = sys.stdin.buffer.read(); print(sum(1 for b in d[::7] if b > 40))'
}
started=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$dir/peak" "$bin/hokuva" "$dir/big.show.toml" --start "$at" --mute --window >"$dir/out" 2>&1 &
viewer=$!
first=""
while kill -0 "$viewer" 2>/dev/null; do
  if [ "$(lit)" -gt 50 ]; then
    first=$(echo "$(date +%s.%N) - $started" | bc)
    break
  fi
done
[ -n "$first" ] || { echo "viewer_first_frame.sh: the viewer stopped before a frame was seen" >&2; cat "$dir/out" >&2; exit 1; }
sleep 5
# time(1) holds on through a signal sent to it: the viewer is its child.
pkill -TERM -P "$viewer" 2>/dev/null || true
wait "$viewer" 2>/dev/null || true
printf 'viewer, %s cues: first lit frame %.2f s after start, peak %d MB\n' "$cues" "$first" $(($(tail -1 "$dir/peak") / 1024))
