#!/usr/bin/env bash
# End-to-end, as a person makes a book's PDF: a folder of mixed scans
# dragged onto the running Tarvex.exe with real X input; once read, the DPI
# field is typed into, "生成PDF…" clicked, a name typed into the save dialog
# and Enter pressed. The PDF is then judged from outside by qpdf, pdfinfo
# and pdfimages.
#
# usage: batch_pdf_e2e.sh TARVEX_EXE DRAG_SOURCE_EXE PROBE_EXE WINE_PREFIX
# Needs an X display (run under scripts/with-display.sh), xdotool,
# ImageMagick, exiftool, qpdf and poppler-utils.
set -uo pipefail
exe=$1 source=$2 probe=$3 prefix=$4
here=$(dirname "$(realpath "$0")")
wine_run="$here/../../scripts/wine-run.sh"

for tool in xdotool convert exiftool qpdf pdfinfo pdfimages; do
  if ! command -v "$tool" >/dev/null; then
    echo "batch PDF e2e: needs $tool; skipped"
    exit 77
  fi
done
if [[ -z "${DISPLAY:-}" ]]; then
  echo "batch PDF e2e: needs an X display; skipped"
  exit 77
fi
"$here/../../scripts/wine-prefix.sh" "$prefix"

source "$here/e2e_checks.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The book: every page 800 pixels high and of its own width, so that the
# page sizes show the order. The camera page is stored 800 × 600 and turned
# by its EXIF orientation; the two-page TIFF gives two pages.
book="$work/书 (1)"  # the title, whatever its characters
mkdir -p "$book"
(
  cd "$book" || exit 1
  page() { convert -size "$1x$2" gradient:navy-orange -seed "$1" +noise Gaussian -depth 8 "${@:3}"; }
  page 600 800 -colorspace Gray -quality 90 01-grey.jpg
  page 610 800 -quality 90 02-rgb.jpg
  page 620 800 -colorspace CMYK -quality 90 03-cmyk.jpg
  page 630 800 -colorspace Gray png:04-grey.png
  page 640 800 -colors 16 png8:05-palette.png
  page 648 800 -monochrome -compress Group4 -define tiff:rows-per-strip=800 06-g4.tif
  page 660 800 -compress lzw -define tiff:rows-per-strip=800 07-lzw.tif
  page 670 800 "$work/a.png"
  page 680 800 "$work/b.png"
  convert "$work/a.png" "$work/b.png" -compress lzw -define tiff:rows-per-strip=800 08-two.tif
  page 800 600 -quality 90 09-camera.jpg
  exiftool -q -overwrite_original -n -Orientation=6 09-camera.jpg
  page 700 800 -alpha set -channel A -evaluate set 60% +channel png32:10-alpha.png
  page 710 800 -type truecolor bmp3:11-scan.bmp
)
originals="$work/originals"
cp -a "$book" "$originals"
# Each page's size in points at 300 DPI, as pdfinfo prints them.
expected_sizes=$(
  for width in 600 610 620 630 640 648 660 670 680 600 700 710; do
    awk -v w="$width" 'BEGIN { printf "%.2f x 192.00\n", w * 72 / 300 }'
  done
)

drop_on_tarvex "$book"
shown=$(wait_for_batch 2 '^关闭$')
check "reading finished" "已读 11 / 11" "$(text_of 1105 "$shown")"

type_into_batch 1103 300
check "DPI field" "300" "$(text_of 1103 "$(batch)")"
dialog=$(click_for_window 1108)
check "a save dialog" "1" "$([[ -n "$dialog" ]] && echo 1 || echo 0)"
sleep 1  # the dialog takes keys once it is idle
# The name field has the focus, with the proposed name selected.
xdotool key ctrl+a; xdotool type --delay 60 "book-e2e"; sleep 0.3
xdotool key Return
shown=$(wait_for_batch 1101 '^PDF')
summary=$(text_of 1101 "$shown" | sed 's/\\n.*//')  # its first line
check "summary" "PDF已生成：12 页，300 DPI，book-e2e.pdf" \
  "$(sed 's/，[0-9.]* MB，/，/' <<<"$summary")"
check "progress" "已放入 11 / 11" "$(text_of 1105 "$shown")"
xdotool windowfocus --sync "$window" key Escape 2>/dev/null
sleep 0.5

pdf="$work/book-e2e.pdf"
check "the PDF beside the book's folder, with the default extension" "yes" \
  "$([[ -f "$pdf" ]] && echo yes)"
check "qpdf finds no error or warning" "" "$(qpdf --check "$pdf" 2>&1 |
  grep -v -e '^checking ' -e '^PDF Version' -e '^File is not encrypted' -e '^File is not linearized' \
    -e '^No syntax or stream encoding errors found' -e '^errors that qpdf cannot detect')"
check "page sizes follow from the DPI, in the list's order" "$expected_sizes" \
  "$(pdfinfo -f 1 -l 12 "$pdf" | awk '/^Page +[0-9]+ size:/ { printf "%.2f x %.2f\n", $4, $6 }')"
check "title: the folder's name" "书 (1)" "$(pdfinfo "$pdf" | sed -n 's/^Title: *//p')"
check "producer" "Tarvex" "$(pdfinfo "$pdf" | sed -n 's/^Producer: *\([A-Za-z]*\).*/\1/p')"
# page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
images=$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image"')
check "every image at 300 ppi" "$(yes "300 300" | head -n 12)" \
  "$(awk '{ print $13, $14 }' <<<"$images")"
check "stored sizes" "600x800 610x800 620x800 630x800 640x800 648x800 660x800 670x800 680x800 800x600 700x800 710x800" \
  "$(awk '{ printf "%s%sx%s", (NR > 1 ? " " : ""), $4, $5 }' <<<"$images")"
check "encodings" "jpeg jpeg jpeg image image ccitt image image image jpeg image image" \
  "$(awk '{ printf "%s%s", (NR > 1 ? " " : ""), $9 }' <<<"$images")"
check "the transparent page has a soft mask" "1" \
  "$(pdfimages -f 11 -l 11 -list "$pdf" | awk 'NR > 2 && $3 == "smask"' | wc -l)"
for page in 1:01-grey.jpg 2:02-rgb.jpg 3:03-cmyk.jpg 10:09-camera.jpg; do
  number=${page%%:*} name=${page#*:}
  pdfimages -f "$number" -l "$number" -j "$pdf" "$work/page$number"
  check "$name: the JPEG data is the file's own" "same" \
    "$(cmp -s "$originals/$name" "$work/page$number-000.jpg" && echo same)"
done
check "no scan changed, no file left or lost in the folder" "" \
  "$(diff -r "$originals" "$book")"
check "nothing else beside the PDF (no temporary file)" "book-e2e.pdf originals 书 (1)" \
  "$(ls -A "$work" | grep -v -e '^[ab]\.png$' -e '^source\.log$' -e '^page' | xargs)"

echo "batch PDF e2e: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
