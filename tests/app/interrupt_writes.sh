#!/usr/bin/env bash
# Writing a DPI into a book's scans, killed at ten different moments: every
# file must still decode to the same pixels and record its old DPI or the
# new one, with at most one temporary file left; a second run afterwards
# writes them all and leaves none.
#
# usage: interrupt_writes.sh WRITE_DPI_TOOL_EXE WINE_PREFIX
# Needs an X display (run under scripts/with-display.sh), ImageMagick and
# Debian's Pillow (/usr/bin/python3).
set -uo pipefail
tool=$1 prefix=$2
here=$(dirname "$(realpath "$0")")
wine_run="$here/../../scripts/wine-run.sh"
state=(/usr/bin/python3 "$here/image_state.py")

if [[ -z "${DISPLAY:-}" ]] || ! command -v convert >/dev/null ||
    ! /usr/bin/python3 -c "import PIL" 2>/dev/null; then
  echo "interrupted writes: needs an X display, ImageMagick and python3-pil; skipped"
  exit 77
fi
"$here/../../scripts/wine-prefix.sh" "$prefix"

work=$(mktemp -d)
writer=""
cleanup() {
  [[ -n "$writer" ]] && kill -KILL "$writer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
windows_path() { echo "Z:$(sed 's|/|\\|g' <<<"$1")"; }

# Ten pages of each kind, noisy enough to be some hundreds of kilobytes:
# the records already there (JFIF, TIFF tags, BMP) are written in place;
# a PNG without pHYs and a TIFF without resolution tags must grow. Two TIFF
# kinds have units the write must not mix with the wrong number: pixels per
# centimetre, and a unit of no size that becomes inches.
mkdir -p "$work/kinds" "$work/book"
for v in $(seq 0 9); do
  convert -seed "$v" -size 480x640 xc:gray +noise Random -colorspace Gray -depth 8 "$work/kinds/$v.png"
  base="$work/kinds/$v.png"
  convert "$base" -units PixelsPerInch -density 72 -quality 85 "$work/kinds/jfif_$v.jpg"
  convert "$base" -units PixelsPerInch -density 150 -compress lzw "$work/kinds/tags_$v.tif"
  convert "$base" -compress lzw "$work/kinds/bare_$v.tif"
  convert "$base" -units PixelsPerCentimeter -density 28 "$work/kinds/ppm_$v.bmp"
  convert "$base" -units PixelsPerCentimeter -density 40 -compress lzw "$work/kinds/cm_$v.tif"
  convert "$base" -units Undefined -density 72 -compress lzw "$work/kinds/nosize_$v.tif"
  mv "$base" "$work/kinds/bare_$v.png"
done
kinds=(jfif_ tags_ bare_ ppm_ bare_ cm_ nosize_)
exts=(jpg tif tif bmp png tif tif)
for i in $(seq 0 199); do
  k=$((i % 7)) v=$((i / 7 % 10))
  cp "$work/kinds/${kinds[k]}$v.${exts[k]}" "$work/book/page$(printf %03d "$i").${exts[k]}"
done
"${state[@]}" snapshot "$work/book" "$work/before.json" || { echo "not ok - snapshot"; exit 1; }

failures=0
run_writer() {  # run_writer DPI FOLDER LOG: starts the writer in the background
  "$wine_run" "$prefix" "$tool" "$1" "$(windows_path "$2")" >"$3" 2>&1 &
  writer=$!
}
check() {  # check NAME DPI FOLDER [--all-new]
  local name=$1 dpi=$2 folder=$3
  shift 3
  if out=$("${state[@]}" compare "$work/before.json" "$folder" "$dpi" "$@"); then
    echo "ok - $name: $out"
  else
    echo "not ok - $name: $out"
    failures=$((failures + 1))
  fi
}

# One whole run first: every file written, and how long a file takes.
cp -r "$work/book" "$work/whole"
start=$(date +%s%N)
run_writer 300 "$work/whole" "$work/whole.log"
wait "$writer"
writer=""
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
written=$(grep -c "已写入 300 DPI" "$work/whole.log")
if [[ $written -ne 200 ]] || ! grep -qx done "$work/whole.log"; then
  echo "not ok - uncut run wrote $written of 200 files:"; grep -v "已写入" "$work/whole.log" | head
  failures=$((failures + 1))
fi
check "uncut run (${elapsed_ms} ms)" 300 "$work/whole" --all-new
per_file_ms=$((elapsed_ms / 200 + 1))

# Ten runs, each on a fresh copy, killed after a different number of files
# and a different part of the next one.
for k in $(seq 1 10); do
  folder="$work/run$k"
  cp -r "$work/book" "$folder"
  after=$((k * 19 - 18))
  run_writer 600 "$folder" "$folder.log"
  until grep -q "^file $after " "$folder.log" 2>/dev/null || ! kill -0 "$writer" 2>/dev/null; do
    sleep 0.005
  done
  sleep "$(awk -v ms="$per_file_ms" -v k="$k" 'BEGIN { printf "%.3f", ms * k / 10 / 1000 }')"
  kill -KILL "$writer" 2>/dev/null
  wait "$writer" 2>/dev/null
  writer=""
  # Windows closes a killed program's files with it; Wine's server closes
  # them once it notices, a moment later. Until then the next run could not
  # take up the temporary file the killed one left.
  for _ in $(seq 1 500); do
    fuser "$folder"/~tarvex-* >/dev/null 2>&1 || break
    sleep 0.01
  done
  done_files=$(grep -c "^file " "$folder.log")
  check "killed after $done_files files" 600 "$folder"
  # Run again to the end: the leftover temporary file is taken up and gone.
  run_writer 600 "$folder" "$folder.again.log"
  wait "$writer"
  writer=""
  check "run $k again to the end" 600 "$folder" --all-new
  for left in "$folder"/~tarvex-*; do
    [[ -e "$left" ]] || continue
    echo "# left: $(stat -c '%n %s bytes' "$left"), DOS attributes:" \
      "$(/usr/bin/python3 -c 'import os, sys; print(os.getxattr(sys.argv[1], "user.DOSATTRIB"))' "$left" 2>&1 | tail -1)"
  done
  rm -rf "$folder"
done

if [[ $failures -ne 0 ]]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all interrupted runs left every file whole"
