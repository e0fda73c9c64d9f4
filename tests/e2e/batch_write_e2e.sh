#!/usr/bin/env bash
# End-to-end, as a person writes a DPI: a folder of mixed scans dragged onto
# the running Tarvex.exe with real X input; once read, the batch window's
# DPI field is clicked and typed into, "写入" clicked and the question
# answered with Enter. The files are then judged from outside by ImageMagick,
# Pillow, exiftool, jpeginfo, pngcheck and tiffinfo against what they said
# of the originals.
#
# usage: batch_write_e2e.sh TARVEX_EXE DRAG_SOURCE_EXE PROBE_EXE WINE_PREFIX
# Needs an X display (run under scripts/with-display.sh), xdotool, ImageMagick,
# exiftool, jpeginfo, pngcheck, tiffinfo and Debian's Pillow.
set -uo pipefail
exe=$1 source=$2 probe=$3 prefix=$4
here=$(dirname "$(realpath "$0")")
wine_run="$here/../../scripts/wine-run.sh"
pillow=/usr/bin/python3

for tool in xdotool convert identify exiftool jpeginfo pngcheck tiffinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "batch write e2e: needs $tool; skipped"
    exit 77
  fi
done
if [[ -z "${DISPLAY:-}" ]] || ! "$pillow" -c 'import PIL' 2>/dev/null; then
  echo "batch write e2e: needs an X display and Pillow; skipped"
  exit 77
fi
"$here/../../scripts/wine-prefix.sh" "$prefix"

source "$here/e2e_checks.sh"
# Name, recorded DPI and status of every row, as "name|dpi|status" lines.
rows() { sed -n 's/^row [0-9]*\t//p' <<<"$1" | awk -F'\t' '{ print $1 "|" $3 "|" $5 }' | sort; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The scans: noise, so that a pixel signature tells any change; metadata
# beside the resolution that must survive (EXIF of both byte orders, a
# comment, XMP, a second TIFF page).
book="$work/book"
mkdir -p "$book"
(
  cd "$book" || exit 1
  page() { convert -size 320x200 gradient:navy-orange -seed "$1" +noise Gaussian -depth 8 "${@:2}"; }
  page 1 -units PixelsPerInch -density 200 -quality 90 jfif.jpg
  page 2 -units PixelsPerInch -density 150 -quality 85 -set comment "page two" jfif_exif.jpg
  exiftool -q -overwrite_original -XResolution=72 -YResolution=72 -ResolutionUnit=inches \
    -Make=Scanner -Orientation#=1 -XMP-dc:Title=Book jfif_exif.jpg
  page 3 -quality 90 exif.jpg
  exiftool -q -overwrite_original -all= exif.jpg
  exiftool -q -overwrite_original -ExifByteOrder=Little-endian -XResolution=96 -YResolution=96 \
    -ResolutionUnit=cm -Make=Scanner exif.jpg
  page 4 -quality 90 bare.jpg
  exiftool -q -overwrite_original -all= bare.jpg
  # An image editor's resource block records a resolution of its own.
  page 12 -units PixelsPerInch -density 72 -quality 90 editor.jpg
  python3 - editor.jpg <<'PY'
import struct, sys
# APP13: "Photoshop 3.0", one 8BIM resource 0x03ED (ResolutionInfo: 72 in
# 16.16 fixed point, unit 1 = pixels per inch, in X and in Y).
info = struct.pack(">IHHIHH", 72 << 16, 1, 1, 72 << 16, 1, 1)
block = b"Photoshop 3.0\0" + b"8BIM" + struct.pack(">HH", 0x03ED, 0) + struct.pack(">I", len(info)) + info
data = open(sys.argv[1], "rb").read()
app0_end = 4 + struct.unpack(">H", data[4:6])[0]
segment = b"\xff\xed" + struct.pack(">H", len(block) + 2) + block
open(sys.argv[1], "wb").write(data[:app0_end] + segment + data[app0_end:])
PY
  page 5 -units PixelsPerInch -density 150 png:phys.png
  page 6 -define png:exclude-chunks=date,time,pHYs png:plain.png
  page 7 -units PixelsPerInch -density 72 -compress lzw page.tif
  page 8 -define tiff:endian=msb mm.tif  # no density: no resolution tags
  page 9 -units PixelsPerInch -density 100 page.tif two.tif  # a new page, then page.tif's
  page 10 -units PixelsPerInch -density 300 bmp3:page.bmp
  page 11 -colors 64 page.gif
)
originals="$work/originals"
cp -a "$book" "$originals"
written=(jfif.jpg jfif_exif.jpg exif.jpg bare.jpg editor.jpg phys.png plain.png page.tif mm.tif two.tif page.bmp)

# What each judge says of a file, one line each; a DPI rounded to whole.
signature() { identify -format "%w×%h %#\n" "$1"; }
density() {
  identify -units PixelsPerInch -format "%x %y %U\n" "$1" |
    awk '{ printf "%.0f %.0f %s\n", $1, $2, $3 }'
}
pillow_dpi() {
  "$pillow" -c 'import sys
from PIL import Image
with Image.open(sys.argv[1]) as image:
    dpi = image.info.get("dpi")
    print("none" if dpi is None else "%.0f %.0f" % tuple(float(v) for v in dpi))' "$1"
}
# exiftool's warnings, without its verdict line ("OK", "2 Warnings").
exif_warnings() {
  exiftool -validate -warning -a -s3 "$1" | grep -Ev '^(OK|[0-9]+ Warnings?)$' | sort -u
}
format_check() {
  case $1 in
    *.jpg) jpeginfo -c "$1" | grep -o 'OK\|ERROR\|WARNING.*' ;;
    *.png) if pngcheck -q "$1" >/dev/null; then echo OK; else pngcheck "$1"; fi ;;
    *.tif) tiffinfo "$1" >/dev/null 2>"$work/tiff.err" && echo OK; grep -v 'Unknown field' "$work/tiff.err" ;;
    *) echo OK ;;
  esac
}
# Every tag but the resolution records and the file system's own, as
# "group:tag=value" lines (comments, EXIF, XMP, the pixel layout).
other_tags() {
  exiftool -a -G1 -s -n -q -x 'System:all' -x 'ExifTool:all' -x 'Composite:all' -x 'JFIF:all' \
    -x 'PNG-pHYs:all' -x XResolution -x YResolution -x ResolutionUnit -x PixelsPerMeterX \
    -x PixelsPerMeterY "$1" | sed 's/ *: /=/; s/  */ /g'
}
judge() {  # judge FILE: all of the above, in sections
  echo "signature"; signature "$1"
  echo "format"; format_check "$1"
  echo "tags"; other_tags "$1"
}
for name in "${written[@]}"; do
  judge "$originals/$name" >"$work/$name.before"
  exif_warnings "$originals/$name" >"$work/$name.warnings"
done

drop_on_tarvex "$book"
check "source saw a copy" "effect=1" "$(grep -o 'effect=[0-9]*' "$work/source.log")"
shown=$(wait_for_batch 2 '^关闭$')
check "reading finished" "已读 12 / 12" "$(text_of 1105 "$shown")"

# The DPI field and "写入", as a person uses them.
type_into_batch 1103 300
check "DPI field" "300" "$(text_of 1103 "$(batch)")"
question=$(click_for_window 1104)
check "a question before writing" "1" "$([[ -n "$question" ]] && echo 1 || echo 0)"
sleep 0.5  # the box takes keys once it is idle
xdotool key Return
shown=$(wait_for_batch 1101 '^写入完成')
check "summary" "写入完成：已写入 11 个文件，未写入 1 个" \
  "$(grep -o '^写入完成：已写入 [0-9]* 个文件，未写入 [0-9]* 个' <<<"$(text_of 1101 "$shown")")"
check "close button again" "关闭" "$(text_of 2 "$shown")"
expected_rows=$(
  for name in "${written[@]}"; do echo "$name|300|已写入 300 DPI"; done
  echo "page.gif|未记录|未写入：此格式不记录分辨率"
)
check "every row" "$(sort <<<"$expected_rows")" "$(rows "$shown")"
xdotool windowfocus --sync "$window" key Escape 2>/dev/null
sleep 0.5

# Judged from outside.
for name in "${written[@]}"; do
  file=$book/$name
  judge "$file" >"$work/$name.after"
  check "$name: pixels, format check and other tags as before" \
    "$(cat "$work/$name.before")" "$(cat "$work/$name.after")"
  pages=$(grep -c . <<<"$(signature "$file")")
  check "$name: ImageMagick reads 300 DPI" "$(yes "300 300 PixelsPerInch" | head -n "$pages")" \
    "$(density "$file")"
  check "$name: Pillow reads 300 DPI" "300 300" "$(pillow_dpi "$file")"
  check "$name: no new exiftool warning" "" \
    "$(comm -13 "$work/$name.warnings" <(exif_warnings "$file"))"
done
check "editor.jpg: the editor's resource block says 300 DPI" "300 300" \
  "$(exiftool -s3 -Photoshop:XResolution -Photoshop:YResolution "$book/editor.jpg" | xargs)"
check "GIF untouched" "same" "$(cmp -s "$originals/page.gif" "$book/page.gif" && echo same)"
check "no file left or lost in the folder (a temporary one included)" \
  "$(ls -A "$originals")" "$(ls -A "$book")"

echo "batch write e2e: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
