#!/usr/bin/env bash
# End-to-end: a scan dragged from another program onto the running
# Tarvex.exe with real X input (press inside the drag source, move onto the
# pixel field, release), then the window read back with the probe.
#
# usage: scan_drop_e2e.sh TARVEX_EXE DRAG_SOURCE_EXE PROBE_EXE WINE_PREFIX
# With TARVEX_SCAN_SCREENSHOT=FILE it also saves the window after the drop.
# Needs an X display (run under scripts/with-display.sh), xdotool and ImageMagick.
set -uo pipefail
exe=$1 source=$2 probe=$3 prefix=$4
here=$(dirname "$(realpath "$0")")
wine_run="$here/../../scripts/wine-run.sh"

if [[ -z "${DISPLAY:-}" ]] || ! command -v xdotool >/dev/null || ! command -v convert >/dev/null; then
  echo "scan drop e2e: needs an X display, xdotool and ImageMagick; skipped"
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
# 18.5 cm at 300 DPI: the window's own first example.
convert -size 2185x120 xc:white -units PixelsPerInch -density 300 "$work/scan page.png"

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

"$wine_run" "$prefix" "$source" "Z:$(sed 's|/|\\|g' <<<"$work/scan page.png")" >"$work/source.log" 2>&1 &
pids+=($!)
if [[ -z "$(wait_for_window "tarvex drag source")" ]]; then
  echo "not ok - no drag source window within 15 s"; exit 1
fi
sleep 0.5

# Press inside the source, move onto the pixel field in steps, release.
read -r tx ty <<<"$(centre_of 1004 "$before")"
xdotool mousemove --sync 60 60; sleep 0.3
xdotool mousedown 1; sleep 0.5
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --sync $((60 + (tx - 60) * step / 8)) $((60 + (ty - 60) * step / 8))
  sleep 0.15
done
xdotool mouseup 1

# The first drop loads the image codecs, which can take seconds where Wine
# itself runs slowly (under emulation): wait for the field, not a fixed time.
after=$(state)
for _ in $(seq 1 60); do
  [[ "$(text_of 1004 "$after")" != "$(text_of 1004 "$before")" ]] && break
  sleep 0.5
  after=$(state)
done
sleep 1  # the balloon comes up again once the source has gone
after=$(state)
# The read-me's picture of a drop: TARVEX_SCAN_SCREENSHOT=docs/scan-drop.png.
if [[ -n "${TARVEX_SCAN_SCREENSHOT:-}" ]]; then
  read -r wx wy ww wh <<<"$(sed -n 's/^window //p' <<<"$after")"
  import -silent -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$TARVEX_SCAN_SCREENSHOT"
fi
check "source saw a copy" "effect=1" "$(grep -o 'effect=[0-9]*' "$work/source.log")"
check "pixel field holds the width" "2185" "$(text_of 1004 "$after")"
check "row 2 computed as its = would" "300" "$(text_of 1007 "$after")"
for id in 1000 1001 1005 1003 1015 1008; do
  check "control $id unchanged" "$(text_of $id "$before")" "$(text_of $id "$after")"
done

echo "scan drop e2e: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
