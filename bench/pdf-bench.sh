#!/usr/bin/env bash
# A book of 1000 A4 JPEG pages at 300 DPI made into one PDF by Tarvex's
# batch window beside img2pdf over the same files at the same DPI, in the
# same run; and the window's peak working set over that book beside a book
# of its first 10 pages. A measurement, not a test: it prints figures and
# the ratio and exits 0.
#   bench/pdf-bench.sh
# Tarvex's time runs from the save dialog's answer to "PDF已生成", in the
# real window over the main dialog (bench_pdf).
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
if [[ -z "${DISPLAY:-}" ]]; then
  exec scripts/with-display.sh "$0" "$@"
fi
command -v img2pdf >/dev/null || { echo "pdf bench: needs img2pdf"; exit 0; }

source scripts/common.sh
preset=$(tarvex_run_preset)
build=build/$preset
prefix=$build/wineprefix
tarvex_build "$preset" bench_pdf >/dev/null
scripts/wine-prefix.sh "$prefix"
export WINEPREFIX=$(realpath "$prefix") WINEDEBUG=-all
wineserver -p 2>/dev/null || true
winpath() { echo "Z:$(sed 's|/|\\|g' <<<"$1")"; }

work=$(realpath "$build")/bench-pdf
rm -rf "$work"
mkdir -p "$work/book" "$work/ten"
trap 'rm -rf "$work"; wineserver -k || true' EXIT
# The batch bench's pages: four A4 scans, each page one of them with its
# number after the image's end, so that no two files are alike.
for seed in 1 2 3 4; do
  convert -size 2480x3508 xc:white -seed "$seed" -attenuate 0.15 +noise Gaussian \
    -colorspace gray -units PixelsPerInch -density 300 -quality 85 "$work/base$seed.jpg"
done
for ((n = 1; n <= 1000; n++)); do
  { cat "$work/base$((n % 4 + 1)).jpg"; printf 'page %d\n' "$n"; } >"$work/book/page$n.jpg"
done
for ((n = 1; n <= 10; n++)); do cp "$work/book/page$n.jpg" "$work/ten/"; done
rm "$work"/base*.jpg
sync

tarvex() {  # tarvex FOLDER TARGET: bench_pdf's line
  scripts/wine-run.sh "$prefix" "$build/bench/bench_pdf.exe" "$(winpath "$1")" 300 \
    "$(winpath "$2")" | tr -d '\r'
}
ten=$(tarvex "$work/ten" "$work/ten.pdf")
book=$(tarvex "$work/book" "$work/tarvex.pdf")
start=$(date +%s%N)
img2pdf --imgsize 300dpi -o "$work/img2pdf.pdf" "$work"/book/page{1..1000}.jpg
img2pdf_ms=$((($(date +%s%N) - start) / 1000000))

field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }
tarvex_ms=$(field pdf_ms "$book")
echo "book: $book"
echo "ten pages: $ten"
echo "1000 A4 JPEG pages into one PDF: Tarvex ${tarvex_ms} ms, img2pdf ${img2pdf_ms} ms," \
  "ratio $(awk -v a="$tarvex_ms" -v b="$img2pdf_ms" 'BEGIN { printf "%.2f", a / b }')"
echo "sizes: Tarvex $(stat -c %s "$work/tarvex.pdf") bytes, img2pdf $(stat -c %s "$work/img2pdf.pdf") bytes"
echo "first page: Tarvex $(pdfinfo "$work/tarvex.pdf" | sed -n 's/^Page size: *//p')," \
  "img2pdf $(pdfinfo "$work/img2pdf.pdf" | sed -n 's/^Page size: *//p')"
echo "peak working set: 1000 pages $(field peak_ws_kb "$book") KiB, 10 pages $(field peak_ws_kb "$ten") KiB"
