#!/bin/sh
# Makes the pictures of docs/report.md: the show report of
# examples/five-positions.show.toml, one page of each kind at 60 dpi, with
# the programs themselves (hokuva-show report, poppler's pdftotext and
# pdftoppm). Run it from anywhere after a build:
#   docs/images/make_report_pictures.sh [BIN_DIR [OUT_DIR]]
#   (defaults: build/bin, docs/images/report)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build/bin}
out=${2:-$here/report}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/hokuva-show" report "$root/examples/five-positions.show.toml" -o "$work/report.pdf"
mkdir -p "$out"
pages=$(pdfinfo "$work/report.pdf" | sed -n 's/^Pages: *//p')
page=1
while [ "$page" -le "$pages" ]; do
  # A page's kind from its heading, its first line of text.
  heading=$(pdftotext -f "$page" -l "$page" -layout "$work/report.pdf" - | sed -n '/[A-Za-z]/{s/^ *//;p;q;}')
  case "$page:$heading" in
    1:*) kind=cover ;;
    *:"Cue sheet"*) kind=cue-sheet ;;
    *:"Loading: "*) kind=loading ;;
    *:"Rack charts"*) kind=racks ;;
    *:"Inventory"*) kind=inventory ;;
    *:"Timeline"*) kind=timeline ;;
    *:"Safety plan"*) kind=site-map ;;
    *:"Warnings"*) kind=warnings ;;
    *) kind="" ;;
  esac
  # The first page of each kind.
  if [ -n "$kind" ] && [ ! -e "$work/$kind.done" ]; then
    pdftoppm -png -r 60 -f "$page" -l "$page" -singlefile "$work/report.pdf" "$out/$kind"
    touch "$work/$kind.done"
  fi
  page=$((page + 1))
done
