#!/usr/bin/env bash
# End-to-end: a folder of scans, and then several files, dragged from another
# program onto the running Tarvex.exe with real X input. The batch window
# that opens is read back from outside with the probe (its list rows through
# a buffer in Tarvex's process), closed with Esc, and the main window's
# fields are checked to be as they were.
#
# usage: batch_drop_e2e.sh TARVEX_EXE DRAG_SOURCE_EXE PROBE_EXE WINE_PREFIX
# Needs an X display (run under scripts/with-display.sh), xdotool and ImageMagick.
set -uo pipefail
exe=$1 source=$2 probe=$3 prefix=$4
here=$(dirname "$(realpath "$0")")
wine_run="$here/../../scripts/wine-run.sh"

if [[ -z "${DISPLAY:-}" ]] || ! command -v xdotool >/dev/null || ! command -v convert >/dev/null; then
  echo "batch drop e2e: needs an X display, xdotool and ImageMagick; skipped"
  exit 77
fi
"$here/../../scripts/wine-prefix.sh" "$prefix"

source "$here/e2e_checks.sh"
probe_run() { "$wine_run" "$prefix" "$probe" "$@" >/dev/null 2>&1; }
winpath() { echo "Z:$(sed 's|/|\\|g' <<<"$1")"; }
# The list's rows of a batch dump, one per line, cells separated by tabs.
rows_of() { sed -n 's/^row [0-9]*\t//p' <<<"$1"; }
field_of() { sed -n "s/^$1 //p" <<<"$2"; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The book against row 2's 18.5 cm of width (2185 px at 300 DPI): pages that
# agree, one really scanned at 332 DPI (so of another size), one that records
# nothing, a TIFF whose scanner wrote 96, a Chinese name; and a text file
# that the folder's list leaves out.
book=$work/book
mkdir -p "$book"
page() {  # page NAME WIDTH [DPI]
  convert -size "$2x120" xc:white ${3:+-units PixelsPerInch -density "$3"} -quality 90 "$book/$1"
}
page page1.jpg 2185 300
page page2.jpg 2416 332
page page3.png 2185
page page10.jpg 2185 300
page page11.tif 2185 96
page "第12页.png" 2185 300
printf 'not an image\n' >"$book/notes.txt"

"$wine_run" "$prefix" "$exe" &
pids+=($!)
if [[ -z "$(wait_for_window "塔维斯")" ]]; then
  echo "not ok - no Tarvex window within 15 s"; exit 1
fi
sleep 1  # the drop target is set up once the window is idle

# Row 2's size, typed as a user would.
read -r x y <<<"$(centre_of 1005 "$(state)")"
xdotool mousemove --sync "$x" "$y" click 1; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 60 "18.5"; sleep 0.3
before=$(state)
main_ids=(1000 1001 1002 1003 1004 1005 1006 1007 1008 1015)

# drag NAME PATH...: the drag source carries the paths onto the main
# window's pixel field: press inside the source, move in steps, release.
drag() {
  local name=$1
  shift
  local paths=()
  for path in "$@"; do paths+=("$(winpath "$path")"); done
  "$wine_run" "$prefix" "$source" "${paths[@]}" >"$work/source.log" 2>&1 &
  local source_pid=$!
  pids+=("$source_pid")
  if [[ -z "$(wait_for_window "tarvex drag source")" ]]; then
    echo "not ok - $name: no drag source window within 15 s"; failed=$((failed + 1)); return 1
  fi
  sleep 0.5
  local tx ty
  read -r tx ty <<<"$(centre_of 1004 "$before")"
  xdotool mousemove --sync 60 60; sleep 0.3
  xdotool mousedown 1; sleep 0.5
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((60 + (tx - 60) * step / 8)) $((60 + (ty - 60) * step / 8))
    sleep 0.15
  done
  xdotool mouseup 1
  wait "$source_pid"
  check "$name: source saw a copy" "effect=1" "$(grep -o 'effect=[0-9]*' "$work/source.log")"
}

# wait_until_read NAME COUNT: waits until the batch window says it has read
# COUNT files and its button says "关闭" again; leaves the dump in $batch.
wait_until_read() {
  if ! probe_run batch-wait 20; then
    echo "not ok - $1: no batch window within 20 s"; failed=$((failed + 1)); return 1
  fi
  for _ in $(seq 1 60); do
    batch=$(batch)
    [[ "$(text_of 2 "$batch")" == "关闭" && "$(text_of 1105 "$batch")" == "已读 $2 / $2" ]] && return 0
    sleep 0.5
  done
  echo "not ok - $1: reading did not finish: $(text_of 1105 "$batch")"; failed=$((failed + 1))
  return 1
}

# close_with_escape NAME: a click into the batch window (on its summary
# line, which does nothing), then Esc, as a person closes it.
close_with_escape() {
  read -r x y <<<"$(centre_of 1101 "$batch")"
  xdotool mousemove --sync "$x" "$y" click 1; sleep 0.3
  xdotool key Escape
  if probe_run batch-gone 10; then
    check "$1: Esc closed the batch window" "gone" "gone"
  else
    check "$1: Esc closed the batch window" "gone" "still open"
  fi
  local after
  after=$(state)
  check "$1: main window takes input again" "1" "$(field_of enabled "$after")"
  for id in "${main_ids[@]}"; do
    check "$1: main control $id unchanged" "$(text_of "$id" "$before")" "$(text_of "$id" "$after")"
  done
}

tab=$'\t'
row() { local IFS=$tab; echo "$*"; }

# --------------------------------------------------------------- a folder
drag "folder" "$book"
if wait_until_read "folder" 6; then
  check "folder: main window disabled behind it" "0" "$(field_of main-enabled "$batch")"
  check "folder: column headers" "文件|像素（宽×高）|记录的DPI|推算DPI|状态" \
    "$(sed -n 's/^column [0-9]* //p' <<<"$batch" | paste -sd '|')"
  check "folder: rows in natural order, every cell" "$(
    row page1.jpg "2185×120" 300 300 "一致"
    row page2.jpg "2416×120" 332 332 "一致；尺寸与多数页不符"
    row page3.png "2185×120" "未记录" 300 "未记录分辨率"
    row page10.jpg "2185×120" 300 300 "一致"
    row page11.tif "2185×120" 96 300 "与推算相差 68.0%"
    row "第12页.png" "2185×120" 300 300 "一致")" "$(rows_of "$batch")"
  check "folder: summary" \
    "按 18.5 厘米（宽度）推算\\n共 6 个文件，可读取 6 个；推算DPI中位数 300；未记录分辨率 1 个，与推算相差超过 5% 的 1 个，尺寸与多数页不符 1 个，无法读取 0 个；文件夹中另有 1 个其他文件未列出" \
    "$(text_of 1101 "$batch")"
  check "folder: progress at its end" "6 0 6" "$(field_of progress "$batch")"
  close_with_escape "folder"
fi

# ------------------------------------------------------ several files
# Listed whatever their extension; fewer than three readable pages judge
# no size, and two pages' median is the mean of both.
drag "files" "$book/page10.jpg" "$book/notes.txt" "$book/page2.jpg"
if wait_until_read "files" 3; then
  check "files: rows in natural order, every cell" "$(
    row notes.txt "" "" "—" "无法读取：不是可识别的图像文件"
    row page2.jpg "2416×120" 332 332 "一致"
    row page10.jpg "2185×120" 300 300 "一致")" "$(rows_of "$batch")"
  check "files: summary" \
    "按 18.5 厘米（宽度）推算\\n共 3 个文件，可读取 2 个；推算DPI中位数 316；未记录分辨率 0 个，与推算相差超过 5% 的 0 个，尺寸与多数页不符 0 个，无法读取 1 个" \
    "$(text_of 1101 "$batch")"
  check "files: progress at its end" "3 0 3" "$(field_of progress "$batch")"
  close_with_escape "files"
fi

echo "batch drop e2e: $passed passed, $failed failed"
[[ $failed -eq 0 && $passed -gt 0 ]]
