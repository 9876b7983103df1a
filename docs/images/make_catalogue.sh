#!/bin/sh
# Makes the effect catalogue's picture (docs/images/catalogue.png) and its
# page (docs/effects.md) with the programs themselves, so both stay true to
# the effect library. Run it from anywhere after a build:
#   docs/images/make_catalogue.sh [BIN_DIR]   (default: build/bin)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build/bin}

"$bin/hokuva-render" --catalogue "$here/catalogue.png" --size 320x240 --quiet
"$bin/hokuva-show" effects --format json | python3 -c '
import json, sys

effects = json.load(sys.stdin)
out = sys.stdout
out.write("# Effects\n\n")
out.write("<!-- Made by docs/images/make_catalogue.sh from hokuva-show effects --format json;"
          " run it again rather than editing this page. -->\n\n")
out.write("Every effect of the library at its fullest moment, at 100 mm (or the nearest calibre the "
          "effect takes), in the night look from the audience: `hokuva-render --catalogue OUT.png`.\n\n")
out.write("![The effect catalogue](images/catalogue.png)\n\n")
out.write("A cue names an effect and may set any of its numbers within their range; `hokuva-show "
          "effects NAME` prints one effect in full.\n")

def number(v):
    return ("%g" % v)

for e in effects:
    out.write("\n## %s (%s)\n\n%s\n\n" % (e["name"], e["kind"], e["summary"]))
    out.write("Colours: %s.\n\n" % ", ".join(e["colours"]))
    out.write("| Parameter | Default | Range |\n|---|---|---|\n")
    for p in e["params"]:
        unit = (" " + p["unit"]) if p["unit"] else ""
        out.write("| `%s` | %s%s | %s to %s |\n" % (p["name"], number(p["default"]), unit, number(p["low"]), number(p["high"])))
' > "$root/docs/effects.md"
echo "wrote $here/catalogue.png and $root/docs/effects.md"
