#!/bin/sh
# Makes the README's pictures with the viewer itself: each look of the
# built-in show shortly after the burst, grabbed from the X display, halved.
# Usage: DISPLAY=:N docs/images/make_pictures.sh [build folder]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/bin/reverb.wav" "$work/"
printf '[general]\ndrivers=null\n' > "$work/alsoft.conf"
for look in night classic; do
  (cd "$work" && ALSOFT_CONF="$work/alsoft.conf" exec "$build/bin/hokuva" --look "$look") &
  viewer=$!
  # The show clock starts when the window is up; the shell bursts at 2 s.
  sleep 2.8
  ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 \
    -vf "crop=1280:800:0:112,scale=640:400" "$here/$look.png"
  kill "$viewer"
  wait "$viewer" 2>/dev/null || true
done
