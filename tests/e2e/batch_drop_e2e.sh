#!/usr/bin/env bash
# End-to-end: a folder, then several files, dragged from another program
# onto the running Tarvex.exe with real X input; the batch window's rows
# are read back from outside with the probe, and the main window's fields
# must be as they were.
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
wait_for_window() {  # wait_for_window NAME: prints the X window id
  local id=""
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [[ -n "$id" ]] && break
    sleep 0.05
  done
  echo "$id"
}
batch() { "$wine_run" "$prefix" "$probe" batch 2>/dev/null | tr -d '\r'; }
rows() { sed -n 's/^row [0-9]*\t//p' <<<"$1" | tr '\t' '|'; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
bash "$here/../app/make_batch_folder.sh" "$work"
book="$work/book"
windows_path() { echo "Z:$(sed 's|/|\\|g' <<<"$1")"; }

"$wine_run" "$prefix" "$exe" &
pids+=($!)
if [[ -z "$(wait_for_window "塔维斯")" ]]; then
  echo "not ok - no Tarvex window within 15 s"; exit 1
fi
sleep 1  # the drop target is set up once the window is idle
read -r x y <<<"$(centre_of 1005 "$(state)")"
xdotool mousemove --sync "$x" "$y" click 1; sleep 0.3
xdotool key ctrl+a; xdotool type --delay 60 "18.5"; sleep 0.3
before=$(state)
read -r tx ty <<<"$(centre_of 1004 "$before")"

# drag_onto PATH...: the drag source carries the paths onto the pixel field;
# prints the batch window's state once every file is read.
drag_onto() {
  "$wine_run" "$prefix" "$source" "$@" >"$work/source.log" 2>&1 &
  local source_pid=$!
  if [[ -z "$(wait_for_window "tarvex drag source")" ]]; then
    echo "no drag source"; return
  fi
  sleep 0.5
  xdotool mousemove --sync 60 60; sleep 0.3
  xdotool mousedown 1; sleep 0.5
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((60 + (tx - 60) * step / 8)) $((60 + (ty - 60) * step / 8))
    sleep 0.15
  done
  xdotool mouseup 1
  wait "$source_pid" 2>/dev/null
  [[ -n "$(wait_for_window "批量检查扫描分辨率")" ]] || { echo "no batch window"; return; }
  local shown
  for _ in $(seq 1 60); do
    shown=$(batch)
    grep -q '^button 关闭$' <<<"$shown" && break
    sleep 0.5
  done
  echo "$shown"
}

close_batch() {
  xdotool windowfocus --sync "$(wait_for_window "批量检查扫描分辨率")" key Escape
  for _ in $(seq 1 40); do
    [[ -z "$(xdotool search --onlyvisible --name "^批量检查扫描分辨率\$" 2>/dev/null)" ]] && return
    sleep 0.1
  done
}

shown=$(drag_onto "$(windows_path "$book")")
check "source saw a copy" "effect=1" "$(grep -o 'effect=[0-9]*' "$work/source.log")"
check "every page of the folder, in natural order" \
"page1.jpg|2185×120|300|300|一致
page2.png|2185×120|332|300|与推算相差 10.7%
page3.png|2185×120|未记录|300|未记录分辨率
page10.jpg|1500×120|300|206|与推算相差 45.6%；尺寸与多数页不符
page11.png|||—|无法读取：文件已损坏或不完整" "$(rows "$shown")"
check "summary" "summary 按 18.5 厘米（宽度）推算 | 共 5 个文件，可读取 4 个；推算DPI中位数 300；未记录分辨率 1 个，与推算相差超过 5% 的 2 个，尺寸与多数页不符 1 个，无法读取 1 个；文件夹中另有 1 个其他文件未列出" \
  "$(grep '^summary' <<<"$shown")"
check "progress" "progress 已读 5 / 5" "$(grep '^progress' <<<"$shown")"
close_batch

shown=$(drag_onto "$(windows_path "$book/page10.jpg")" "$(windows_path "$book/notes.txt")" \
  "$(windows_path "$book/page2.png")")
check "several files: each listed, whatever its extension" \
"notes.txt|||—|无法读取：不是可识别的图像文件
page2.png|2185×120|332|300|与推算相差 10.7%
page10.jpg|1500×120|300|206|与推算相差 45.6%" "$(rows "$shown")"
close_batch

after=$(state)
for id in 1000 1001 1003 1004 1005 1007 1015 1008; do
  check "control $id unchanged" "$(text_of $id "$before")" "$(text_of $id "$after")"
done

echo "batch drop e2e: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
