#!/usr/bin/env bash
# Measures Tarvex under Wine beside the floor (the same dialog template shown
# by a bare DialogBoxParamW program): start-to-ready time over interleaved
# runs, peak working set, CPU used while idle, and what takes the room in the
# executables; dropping files; writing a DPI beside exiftool
# (bench/write-bench.sh). A measurement, not a test: it prints figures and exits 0.
#   bench/run-bench.sh [RUNS]     (default 20)
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
runs=${1:-20}

if [[ -z "${DISPLAY:-}" ]]; then
  exec scripts/with-display.sh "$0" "$@"
fi

scripts/setup.sh
source scripts/common.sh
preset=$(tarvex_run_preset)
for p in win32 win64; do
  tarvex_build "$p" Tarvex bench_floor bench_launcher >/dev/null
done
build=build/$preset
prefix=$build/wineprefix
scripts/wine-prefix.sh "$prefix"
export WINEPREFIX=$(realpath "$prefix") WINEDEBUG=-all
# Keep one Wine server alive for all runs so that every run pays the same.
wineserver -p
trap 'wineserver -k || true' EXIT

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
winpath() { echo "Z:$(sed 's|/|\\|g' <<<"$1")"; }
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

# Writing 300 DPI into 200 pages of about 5 MB beside exiftool (its own script).
bench/write-bench.sh
