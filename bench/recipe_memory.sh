#!/bin/sh
# Peak memory and time of the programs on shows of real size, written by
# bench/big_script.py: 10,000 cues over an hour on 20 positions for check,
# firing, report and a still of the busiest second, 1,000 cues for compile
# (whose show file holds every star: about 4 GB, written to a scratch folder
# and removed). Peak memory is /usr/bin/time's maximum resident set.
# Usage: bench/recipe_memory.sh [BUILD_DIR] [AT]   (default: build, 567 s)
set -eu
build=${1:-build}
at=${2:-567}
bin="$build/bin"
[ -x "$bin/hokuva-show" ] && [ -x "$bin/hokuva-render" ] || { echo "recipe_memory.sh: $bin is not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "recipe_memory.sh: needs /usr/bin/time (Debian's time)" >&2; exit 1; }
here=$(dirname "$0")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$here/big_script.py" "$bin/hokuva-show" 10000 >"$dir/big10000.show.toml"
python3 "$here/big_script.py" "$bin/hokuva-show" 1000 >"$dir/big1000.show.toml"
measure() {
  what=$1
  shift
  /usr/bin/time -f "%e %M" -o "$dir/time" "$@" >/dev/null 2>&1 || { echo "recipe_memory.sh: $what failed" >&2; exit 1; }
  read -r seconds kb <"$dir/time"
  printf '%-36s %8.2f s %8d MB\n' "$what" "$seconds" $((kb / 1024))
}
measure "check, 10000 cues" "$bin/hokuva-show" check "$dir/big10000.show.toml"
measure "firing, 10000 cues" "$bin/hokuva-show" firing "$dir/big10000.show.toml" -o "$dir/firing.csv"
measure "report, 10000 cues" "$bin/hokuva-show" report "$dir/big10000.show.toml" -o "$dir/report.pdf"
measure "render --at $at, 10000 cues" "$bin/hokuva-render" "$dir/big10000.show.toml" --at "$at" -o "$dir/at.png" --quiet
measure "compile, 1000 cues" "$bin/hokuva-show" compile "$dir/big1000.show.toml" -o "$dir/big1000.show"
