#!/usr/bin/env bash
# batch-screenshot.sh: builds Tarvex.exe and saves the batch window with a
# folder of scanned pages loaded, as a user gets it: row 2's size typed,
# the folder dragged from another program onto the main window; then the
# same window after 写入 has written the median DPI into the pages, and
# after 生成PDF… has made the book's PDF under the name the save dialog
# proposes.
#   docs/batch-window.png, docs/batch-write.png, docs/batch-pdf.png
#                                                   at 96 DPI (the read-me's)
#   build/<preset>/batch-window-144.png, -192.png, batch-write-144.png,
#   batch-pdf-144.png and so on, to look at the layout
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
root=$PWD
source scripts/common.sh

if [[ "${1:-}" == "--inside-display" ]]; then
  prefix=$2 shot=$3 build=$4 write_shot=$5 pdf_shot=$6
  exe="$build/app/Tarvex.exe" source="$build/tests/e2e/tarvex_drag_source.exe"
  # What the shared checks' state reader runs.
  # shellcheck disable=SC2034
  probe="$build/tests/e2e/tarvex_probe.exe" wine_run="$root/scripts/wine-run.sh"
  source tests/e2e/e2e_checks.sh
  wait_for_window() {
    local id=""
    for _ in $(seq 1 300); do
      id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
      [[ -n "$id" ]] && break
      sleep 0.05
    done
    echo "$id"
  }
  work=$(mktemp -d)
  pids=()
  cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
  }
  trap cleanup EXIT
  # A book as it comes off a scanner: most pages at 300 DPI on 18.5 cm,
  # two marked 400 DPI by another setting, one that records nothing, a cover of
  # another size, a damaged page and the scanner's own log.
  book="$work/扫描的书"
  mkdir -p "$book"
  for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
    convert -size 2185x3071 xc:white -units PixelsPerInch -density 300 -quality 80 "$book/page$n.jpg"
  done
  convert -size 2185x3071 xc:white -units PixelsPerInch -density 400 -quality 80 "$book/page3.jpg"
  convert -size 2185x3071 xc:white -units PixelsPerInch -density 400 -quality 80 "$book/page9.jpg"
  convert -size 2185x3071 xc:white "$book/page13.png"
  convert -size 2480x3508 xc:white -units PixelsPerInch -density 300 -quality 80 "$book/cover.jpg"
  head -c 300 "$book/page12.jpg" >"$book/page14.jpg"
  printf 'scanner log\n' >"$book/scan.log"

  scripts/wine-run.sh "$prefix" "$exe" &
  pids+=($!)
  [[ -n "$(wait_for_window "塔维斯")" ]] || { echo "batch-screenshot: no main window" >&2; exit 1; }
  sleep 1
  read -r x y <<<"$(centre_of 1005 "$(state)")"
  xdotool mousemove --sync "$x" "$y" click 1; sleep 0.3
  xdotool key ctrl+a; xdotool type --delay 60 "18.5"; sleep 0.3
  read -r tx ty <<<"$(centre_of 1004 "$(state)")"

  scripts/wine-run.sh "$prefix" "$source" "Z:$(sed 's|/|\\|g' <<<"$book")" >/dev/null 2>&1 &
  pids+=($!)
  [[ -n "$(wait_for_window "tarvex drag source")" ]] || { echo "batch-screenshot: no drag source" >&2; exit 1; }
  sleep 0.5
  xdotool mousemove --sync 60 60; sleep 0.3
  xdotool mousedown 1; sleep 0.5
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((60 + (tx - 60) * step / 8)) $((60 + (ty - 60) * step / 8))
    sleep 0.15
  done
  xdotool mouseup 1
  window=$(wait_for_window "批量检查扫描分辨率")
  [[ -n "$window" ]] || { echo "batch-screenshot: no batch window" >&2; exit 1; }
  sleep 4  # every page read
  xdotool mousemove 5 5
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
  echo "batch-screenshot: saved $shot"
  # From the list, Tab reaches the DPI field and then 写入; the question
  # box takes Enter (是 is its default).
  xdotool windowfocus --sync "$window" key Tab Tab space
  sleep 1
  xdotool key Return
  sleep 4  # every page written
  xdotool mousemove 5 5
  sleep 0.5
  import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$write_shot"
  echo "batch-screenshot: saved $write_shot"
  # 生成PDF… clicked; the save dialog takes Enter for the name it proposes.
  [[ -n "$(click_for_window 1108)" ]] || { echo "batch-screenshot: no save dialog" >&2; exit 1; }
  sleep 1  # the dialog takes keys once it is idle
  xdotool key Return
  sleep 4  # the PDF made
  xdotool mousemove 5 5
  sleep 0.5
  import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$pdf_shot"
  echo "batch-screenshot: saved $pdf_shot"
  xdotool windowfocus --sync "$window" key Escape || true
  exit 0
fi

preset=$(tarvex_run_preset)
tarvex_build "$preset" Tarvex tarvex_drag_source tarvex_probe
base="build/$preset/wineprefix"
scripts/wine-prefix.sh "$base"
for dpi in 96 144 192; do
  prefix=$base
  shot="$root/build/$preset/batch-window-$dpi.png"
  write_shot="$root/build/$preset/batch-write-$dpi.png"
  pdf_shot="$root/build/$preset/batch-pdf-$dpi.png"
  if [[ "$dpi" != 96 ]]; then
    prefix="build/$preset/wineprefix-dpi$dpi"
    scripts/wine-prefix-dpi.sh "$base" "$dpi" "$prefix"
  else
    shot="$root/docs/batch-window.png"
    write_shot="$root/docs/batch-write.png"
    pdf_shot="$root/docs/batch-pdf.png"
  fi
  TARVEX_SCREEN=2560x1600x24 scripts/with-display.sh "$0" --inside-display "$prefix" "$shot" \
    "$root/build/$preset" "$write_shot" "$pdf_shot"
done
