#!/usr/bin/env bash
# Writing 300 DPI into 200 scanned pages of about 5 MB, by Tarvex's batch
# window beside exiftool (-overwrite_original -XResolution=300
# -YResolution=300 -ResolutionUnit=inches) on copies of the same files, in
# the same run: JPEG pages that record 200 DPI in a JFIF header (written in
# place) and PNG pages without pHYs (each file must grow). A measurement,
# not a test: it prints figures and ratios and exits 0.
#   bench/write-bench.sh [ROUNDS]     (default 3; run-bench.sh calls it)
# Tarvex's time runs from the answer to the window's question to
# "写入完成", in the real window over the main dialog (bench_write). Each
# round also times the window's per-file write call alone, and its steps
# one by one (open, walk and plan, write with its check and flush, a grown
# file's reading after the swap) with the codec's share and a flush's
# apart, to show where the time goes.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
if [[ -z "${DISPLAY:-}" ]]; then
  exec scripts/with-display.sh "$0" "$@"
fi
rounds=${1:-3}
pages=${TARVEX_WRITE_BENCH_PAGES:-200}  # fewer only for a quick try
kinds=${TARVEX_WRITE_BENCH_KINDS:-jpg png}  # one of them only for a quick try

source scripts/common.sh
preset=$(tarvex_run_preset)
build=build/$preset
prefix=$build/wineprefix
tarvex_build "$preset" bench_write >/dev/null
scripts/wine-prefix.sh "$prefix"
export WINEPREFIX=$(realpath "$prefix") WINEDEBUG=-all
# One Wine server for every run (run-bench.sh may keep one already).
wineserver -p 2>/dev/null || true
winpath() { echo "Z:$(sed 's|/|\\|g' <<<"$1")"; }

work=$(realpath "$build")/bench-write
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"; wineserver -k || true' EXIT
# A4 at 300 DPI, noisy enough to weigh about 5 MB each: made once, copied.
convert -size 2480x3508 gradient:white-tan -seed 1 -attenuate 0.6 +noise Gaussian \
  -units PixelsPerInch -density 200 -quality 90 "$work/page.jpg"
convert -size 2480x3508 gradient:white-gray -seed 1 -attenuate 0.3 +noise Gaussian \
  -colorspace gray -depth 8 -define png:exclude-chunks=date,time,pHYs "$work/page.png"

# fresh KIND: $pages new copies of the page in $work/KIND, on disk (synced,
# as a book's scans are), so that neither side pays the copy's write-back.
fresh() {
  rm -rf "${work:?}/$1"
  mkdir -p "$work/$1"
  for ((n = 1; n <= pages; n++)); do cp "$work/page.${1%%-*}" "$work/$1/page$n.${1%%-*}"; done
  sync
}
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
# check_written DIR TAG VALUE: every page of DIR now has TAG = VALUE, as
# exiftool reads it.
check_written() {
  local seen
  seen=$(exiftool -q -s3 "-$2" "$work/$1" 2>/dev/null | sort | uniq -c | awk '{ print $1 "x" $2 }')
  [[ "$seen" == "${pages}x$3" ]] || echo "  warning: $1: $2 of the pages: $seen"
}

out=$(mktemp)
for ((round = 1; round <= rounds; round++)); do
  for kind in $kinds; do
    fresh "$kind-tarvex"
    scripts/wine-run.sh "$prefix" "$build/bench/bench_write.exe" "$(winpath "$work/$kind-tarvex")" 300 |
      tr -d '\r' | sed "s/^/$kind /" >>"$out"
    if [[ $kind == jpg ]]; then
      check_written "$kind-tarvex" JFIF:XResolution 300
    else
      check_written "$kind-tarvex" PixelsPerUnitX 11811
    fi
    fresh "$kind-exiftool"
    start=$(date +%s%N)
    exiftool -q -overwrite_original -XResolution=300 -YResolution=300 -ResolutionUnit=inches \
      "$work/$kind-exiftool"
    echo "$kind exiftool_ms=$(ms_since "$start")" >>"$out"
    check_written "$kind-exiftool" EXIF:XResolution 300
    fresh "$kind-direct"
    scripts/wine-run.sh "$prefix" "$build/bench/bench_write.exe" --direct \
      "$(winpath "$work/$kind-direct")" 300 | tr -d '\r' | sed "s/^/$kind /" >>"$out"
    fresh "$kind-steps"
    scripts/wine-run.sh "$prefix" "$build/bench/bench_write.exe" --steps \
      "$(winpath "$work/$kind-steps")" 300 | tr -d '\r' |
      sed "s/^/$kind /; s/\([a-z_]*\)_ms=/steps_\1_ms=/g" >>"$out"
    rm -rf "${work:?}"/"$kind"-*
  done
done

python3 - "$out" "$pages" <<'PY'
import re, statistics, sys
runs = {}
reads = {}
for line in open(sys.argv[1], encoding="utf-8"):
    kind, _, rest = line.strip().partition(" ")
    fields = dict(re.findall(r"(\w+)=(\S+)", rest))
    if "written" in fields and "write_ms" in fields and fields["written"] != sys.argv[2]:
        print(f"  warning: {kind}: the window wrote {fields['written']} of {sys.argv[2]} ({rest})")
    if "header_reads" in fields:
        reads[kind] = int(fields["header_reads"])
    for name, value in fields.items():
        if name.endswith("_ms"):
            runs.setdefault(kind, {}).setdefault(name, []).append(float(value))
pages = int(sys.argv[2])
titles = {"jpg": "JPEG with JFIF, written in place", "png": "PNG without pHYs, grown"}
goals = {"jpg": 0.10, "png": 1.0}
for kind in ("jpg", "png"):
    r = runs.get(kind, {})
    if "write_ms" not in r or "exiftool_ms" not in r:
        print(f"{titles[kind]}: no complete round")
        continue
    med = {name: statistics.median(values) for name, values in r.items()}
    ratios = [t / e for t, e in zip(r["write_ms"], r["exiftool_ms"])]
    print(f"{titles[kind]}, {pages} pages of ~5 MB ({len(r['write_ms'])} rounds, medians):")
    print(f"  Tarvex batch window {med['write_ms']:.0f} ms, exiftool {med['exiftool_ms']:.0f} ms, "
          f"ratio {med['write_ms'] / med['exiftool_ms']:.3f} (per round "
          + ", ".join(f"{x:.3f}" for x in ratios) + f"; goal <= {goals[kind]:.2f})")
    per = lambda name: med.get(name, float("nan")) / pages  # nan: a step that did not run
    flush = per("steps_flush_ms")
    print(f"  per page: window {per('write_ms'):.2f} ms, of which WriteScanFile "
          f"{per('direct_ms'):.2f} ms; exiftool {per('exiftool_ms'):.2f} ms")
    print(f"  WriteScanFile's steps: open {per('steps_open_ms'):.2f}, header read, walk and plan "
          f"{per('steps_plan_ms'):.2f} ({reads.get(kind, 0) / pages:.1f} reads of the file), write "
          f"and check {per('steps_apply_ms'):.2f}"
          + (" (with the new file's flush)" if kind == "png" else " (no flush)")
          + f", reading after the swap {per('steps_after_ms'):.2f}; one FlushFileBuffers a file "
          f"{flush:.2f}; "
          f"the codec's opening of a written file {per('codec_open_ms'):.2f}"
          + (" (asked only of grown files)" if kind == "png" else " (never asked in place)"))
PY
rm -f "$out"
