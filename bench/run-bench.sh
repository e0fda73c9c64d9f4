#!/usr/bin/env bash
# Measures Tarvex under Wine beside the floor (the same dialog template shown
# by a bare DialogBoxParamW program): start-to-ready time over interleaved
# runs, peak working set, CPU used while idle, and what takes the room in the
# executables; a single scan's drop; and a folder of 1000 pages dropped on
# the batch window beside ImageMagick's identify -ping over the same files.
# Writing a DPI beside exiftool (bench/write-bench.sh) and a book's PDF
# beside img2pdf (bench/pdf-bench.sh), run at the end.
# A measurement, not a test: it prints figures and exits 0.
#   bench/run-bench.sh [RUNS]           (default 20)
#   bench/run-bench.sh --batch [ROUNDS] only the folder drop (default 3 rounds)
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
if [[ -z "${DISPLAY:-}" ]]; then
  exec scripts/with-display.sh "$0" "$@"
fi
only_batch=false
if [[ "${1:-}" == --batch ]]; then
  only_batch=true
  shift
fi
runs=${1:-20}
batch_rounds=3
$only_batch && batch_rounds=${1:-3}

scripts/setup.sh
source scripts/common.sh
preset=$(tarvex_run_preset)
build=build/$preset
prefix=$build/wineprefix
scripts/wine-prefix.sh "$prefix"
export WINEPREFIX=$(realpath "$prefix") WINEDEBUG=-all
# Keep one Wine server alive for all runs so that every run pays the same.
wineserver -p
trap 'wineserver -k || true' EXIT
winpath() { echo "Z:$(sed 's|/|\\|g' <<<"$1")"; }

# Drop of a folder to the batch window's last row: 1000 A4 pages at 300 DPI
# (2480 x 3508 grey JPEGs of about 220 KB recording 300 DPI in JFIF, made
# from four noise pages of different seeds; each file carries its own number
# after the end of its image, so no two files are alike and every name is
# new). Row 2 holds 21 cm of width. In each round ImageMagick's
# identify -ping reads the same files, then one bench_batch process drops
# the folder twice (its first drop loads the codecs, as a user's first
# does); the ratios compare medians taken in this run.
batch_bench() {
  tarvex_build "$preset" bench_batch >/dev/null
  local book out
  book=$(realpath "$build")/bench-book
  out=$(mktemp)
  rm -rf "$book"
  mkdir -p "$book"
  for seed in 1 2 3 4; do
    convert -size 2480x3508 xc:white -seed "$seed" -attenuate 0.15 +noise Gaussian \
      -colorspace gray -units PixelsPerInch -density 300 -quality 85 "$book/base$seed.jpg"
  done
  for ((n = 1; n <= 1000; n++)); do
    { cat "$book/base$((n % 4 + 1)).jpg"; printf 'page %d\n' "$n"; } >"$book/page$n.jpg"
  done
  rm "$book"/base*.jpg
  local round start end
  for ((round = 1; round <= batch_rounds; round++)); do
    start=$(date +%s%N)
    identify -ping -format "%w %h %x %y\n" "$book"/*.jpg >"$out.identify"
    end=$(date +%s%N)
    echo "identify_us=$(((end - start) / 1000)) lines=$(grep -c '^2480 3508 300 300$' "$out.identify")" >>"$out"
    scripts/wine-run.sh "$prefix" "$build/bench/bench_batch.exe" "$(winpath "$book")" 2 |
      tr -d '\r' >>"$out"
  done
  python3 - "$out" "$batch_rounds" <<'PY'
import re, statistics, sys
identify, first, second, ui, cpu, parts, once = [], [], [], [], [], {}, {}
for line in open(sys.argv[1], encoding="utf-8"):
    fields = dict(re.findall(r"(\w+)=(\S+)", line))
    if "identify_us" in fields:
        identify.append(float(fields["identify_us"]) / 1000)
        if fields["lines"] != "1000":
            print(f"  warning: identify gave {fields['lines']} lines of 2480 3508 300 300")
    elif "batch_drop" in fields:
        (first if fields["batch_drop"] == "1" else second).append(float(fields["filled_ms"]))
        ui.append(float(fields["ui_cpu_ms"]))
        cpu.append(float(fields["process_cpu_ms"]))
        if fields["rows"] != "1000" or fields["last"] != "page1000.jpg|2480×3508|300|300|一致":
            print(f"  warning: the batch window showed {fields['rows']} rows, last {fields['last']}")
    else:
        for name, value in fields.items():
            if name.endswith("_ms"):
                (once if name in ("extensions_ms", "collect_ms", "sort_ms") else parts) \
                    .setdefault(name[:-3], []).append(float(value))
if not identify or not first or not second:
    sys.exit("batch drop: no figures")
i, f, s = statistics.median(identify), statistics.median(first), statistics.median(second)
print(f"folder of 1000 A4 JPEG pages, drop to last row ({sys.argv[2]} rounds, medians):")
print(f"  identify -ping {i:.0f} ms; Tarvex first drop in a process {f:.0f} ms, ratio {f / i:.2f};"
      f" second drop {s:.0f} ms, ratio {s / i:.2f} (goal <= 1.00)")
print(f"  Tarvex drops (ms): first {' '.join(f'{t:.0f}' for t in first)}, "
      f"second {' '.join(f'{t:.0f}' for t in second)}; identify (ms): "
      f"{' '.join(f'{t:.0f}' for t in identify)}")
print(f"  CPU per drop: window thread {statistics.median(ui):.0f} ms, "
      f"whole process {statistics.median(cpu):.0f} ms (medians)")
med = lambda d: ", ".join(f"{name} {statistics.median(v):.3g}" for name, v in d.items())
if parts:
    print(f"  one file's reading alone (ms a file, 50 files, one thread): {med(parts)}")
    print("    read: the worker's own read; factory: a new codec factory;")
    print("    decoder: decoder, frame, size, resolution from one factory; open: open + 4 KiB")
if once:
    print(f"  once before the first row (ms): {med(once)}")
PY
  rm -rf "$book" "$out" "$out.identify"
}
if $only_batch; then
  batch_bench
  exit 0
fi

for p in win32 win64; do
  tarvex_build "$p" Tarvex bench_floor bench_launcher >/dev/null
done

launch() { scripts/wine-run.sh "$prefix" "$build/bench/bench_launcher.exe" "$@" | tr -d '\r'; }
launch "$build/app/Tarvex.exe" >/dev/null  # warm-up
launch "$build/bench/bench_floor.exe" >/dev/null

results=$(mktemp)
for ((i = 0; i < runs; i++)); do
  echo "tarvex $(launch "$build/app/Tarvex.exe")" >>"$results"
  echo "floor $(launch "$build/bench/bench_floor.exe")" >>"$results"
done
idle=$(launch "$build/app/Tarvex.exe" --idle 10)

python3 - "$results" "$idle" "$preset" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, *pairs = line.split()
    fields = dict(p.split("=") for p in pairs)
    rows.setdefault(name, []).append(fields)
def median(name, key):
    return statistics.median(float(r[key]) for r in rows[name])
t, f = median("tarvex", "ready_ms"), median("floor", "ready_ms")
print(f"start to ready ({sys.argv[3]}, {len(rows['tarvex'])} interleaved runs each, medians):")
print(f"  Tarvex.exe {t:.1f} ms, floor {f:.1f} ms, ratio {t / f:.3f} (goal <= 1.10)")
print(f"peak working set: Tarvex.exe {median('tarvex', 'peak_working_set_kib'):.0f} KiB, "
      f"floor {median('floor', 'peak_working_set_kib'):.0f} KiB")
idle = dict(p.split("=") for p in sys.argv[2].split())
print(f"CPU used in 10 s idle: {float(idle['idle_cpu_ms']):.1f} ms")
PY
rm -f "$results"

for p in win32 win64; do
  exe=build/$p/app/Tarvex.exe
  objdump=$([[ $p == win32 ]] && echo i686 || echo x86_64)-w64-mingw32-objdump
  $objdump -h "$exe" | python3 -c '
import os, sys
exe = sys.argv[1]
sections = {}
for line in sys.stdin:
    fields = line.split()
    if len(fields) > 2 and fields[1].startswith("."):
        sections[fields[1]] = int(fields[2], 16)
res = sections.pop(".rsrc", 0)
print(f"{exe}: {os.path.getsize(exe) / 1024:.1f} KiB in all; resources {res / 1024:.1f} KiB; "
      + ", ".join(f"{name} {size / 1024:.1f}" for name, size in sections.items() if size >= 512))
' "$exe"
done

# Drop to filled field: a 10 KB PNG and a sparse 1 GB uncompressed TIFF whose
# header sits at the start, each dropped 21 times on the real main dialog.
cmake --build --preset "$preset" --target bench_drop >/dev/null
drops=$(realpath "$build")/bench-drops
mkdir -p "$drops"
convert -size 58x58 xc: -seed 7 +noise Random -depth 8 -units PixelsPerInch -density 300 "$drops/small.png"
python3 - "$drops/huge.tif" <<'PY'
import struct, sys
side = 32768  # 8-bit grey, 1 GiB of pixels
tags = [(256, 4, side), (257, 4, side), (258, 3, 8), (259, 3, 1), (262, 3, 1), (273, 4, None),
        (278, 4, side), (279, 4, side * side), (282, 5, None), (283, 5, None), (296, 3, 2)]
rationals = 8 + 2 + 12 * len(tags) + 4
pixels = rationals + 16
values = {273: pixels, 282: rationals, 283: rationals + 8}
header = bytearray(b"II*\0" + struct.pack("<IH", 8, len(tags)))
for tag, kind, value in tags:
    value = values.get(tag, value)
    header += struct.pack("<HHIHH" if kind == 3 else "<HHII", tag, kind, 1, value,
                          *([0] if kind == 3 else []))
header += struct.pack("<IIIII", 0, 300, 1, 300, 1)
with open(sys.argv[1], "wb") as f:
    f.write(header)
    f.truncate(pixels + side * side)  # sparse: nothing of it on disk
PY
scripts/wine-run.sh "$prefix" "$build/bench/bench_drop.exe" "$(winpath "$drops/small.png")" \
  "$(winpath "$drops/huge.tif")" | tr -d '\r' | python3 -c '
import sys
times, failed = {}, {}
for line in sys.stdin:
    key, _, rest = line.strip().partition("=")
    if key in ("drop_ms", "drop_failed"):
        name, value = rest.rsplit(":", 1)
        (times if key == "drop_ms" else failed)[name.rsplit(chr(92), 1)[-1]] = value
def shown(name):
    if name in failed:
        return f"not read ({failed[name]} of 21 drops left the field empty)"
    return f"{float(times[name]):.2f} ms"
small, huge = shown("small.png"), shown("huge.tif")
line = f"drop to filled field (medians of 21): 10 KB PNG {small}, 1 GB TIFF {huge}"
if "small.png" in times and "huge.tif" in times:
    ratio = float(times["huge.tif"]) / float(times["small.png"])
    line += f", ratio {ratio:.2f}"
print(line)
'
rm -rf "$drops"

batch_bench

# Writing 300 DPI into 200 pages of about 5 MB beside exiftool, and 1000
# pages into one PDF beside img2pdf (their own scripts).
$only_batch || bench/write-bench.sh
$only_batch || bench/pdf-bench.sh
