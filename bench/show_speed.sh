#!/bin/sh
# The show-file and evaluation speeds as ratios against their anchors, all
# measured in one run of hokuva-bench:
#   load:  a 200 MB show file loaded, against from_chars over its numbers
#   stats: hokuva-show stats over that file, against the same anchor
#   save:  the same show saved, against dd conv=fsync of the same bytes
#   frame: a 1.76 M-point frame on 8 threads, against one thread
# Usage: bench/show_speed.sh [BUILD_DIR]   (default: build)
set -eu
build=${1:-build}
bench="$build/bin/hokuva-bench"
[ -x "$bench" ] || { echo "show_speed.sh: $bench is not built" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_filter='BM_BigShow(FromCharsOverItsNumbers|DdFsync|Load|Save|StatsCommand)/|BM_EvaluateBigFrame/(1|8)/' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=json >"$json"
python3 - "$json" <<'PY'
import json, sys
runs = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
def t(name):
    for key, value in runs.items():
        if key.startswith(name):
            return value
    raise SystemExit("show_speed.sh: no result for " + name)
rows = [
    ("load against from_chars", t("BM_BigShowFromCharsOverItsNumbers/") / t("BM_BigShowLoad/"), 0.6),
    ("stats against from_chars", t("BM_BigShowFromCharsOverItsNumbers/") / t("BM_BigShowStatsCommand/"), 0.6),
    ("save against dd conv=fsync", t("BM_BigShowDdFsync/") / t("BM_BigShowSave/"), 0.8),
    ("8 threads against 1", t("BM_EvaluateBigFrame/1/") / t("BM_EvaluateBigFrame/8/"), 3.0),
]
for what, ratio, target in rows:
    print(f"{what:28s} {ratio:5.2f}x  (target {target}x) {'met' if ratio >= target else 'MISSED'}")
for key, value in sorted(runs.items()):
    print(f"  {key:60s} {value:9.2f} ms")
PY
