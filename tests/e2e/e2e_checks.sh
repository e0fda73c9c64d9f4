# Shared by the end-to-end scripts (sourced): counted checks, reading the
# probe's state dumps, finding windows and dragging files with real X input.
# Needs $wine_run, $prefix and $probe (and $source for drag_paths; $exe,
# $work and $pids for drop_on_tarvex).
passed=0 failed=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" == "$3" ]]; then
    passed=$((passed + 1)); echo "ok - $1"
  else
    failed=$((failed + 1)); echo "not ok - $1: expected '$2', got '$3'"
  fi
}

state() { "$wine_run" "$prefix" "$probe" state 2>/dev/null | tr -d '\r'; }
# The text of control ID in a state dump.
text_of() { sed -n "s/^control $1 -\?[0-9]* -\?[0-9]* [0-9]* [0-9]* //p" <<<"$2"; }
# The screen point at the middle of control ID in a state dump.
centre_of() { awk -v id="$1" '$1 == "control" && $2 == id { print int($3 + $5 / 2), int($4 + $6 / 2) }' <<<"$2"; }

wait_for_window() {  # wait_for_window NAME: prints the X window id (empty after 15 s)
  local id=""
  for _ in $(seq 1 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [[ -n "$id" ]] && break
    sleep 0.05
  done
  echo "$id"
}
windows_path() { echo "Z:$(sed 's|/|\\|g' <<<"$1")"; }
# The batch window's state dump (its controls and rows).
batch() { "$wine_run" "$prefix" "$probe" batch 2>/dev/null | tr -d '\r'; }
# wait_for_batch ID PATTERN: the batch window's state once the text of its
# control ID matches PATTERN (a grep pattern), or after 60 s.
wait_for_batch() {
  local shown
  for _ in $(seq 1 120); do
    shown=$(batch)
    grep -q "$2" <<<"$(text_of "$1" "$shown")" && break
    sleep 0.5
  done
  echo "$shown"
}
# drop_on_tarvex FOLDER: starts Tarvex.exe ($exe; its process joins $pids),
# drags FOLDER onto its pixel field (the drag source's output goes to
# $work/source.log) and waits for the batch window, whose X id it leaves in
# $window. A window that does not come fails the script.
drop_on_tarvex() {
  "$wine_run" "$prefix" "$exe" &
  pids+=($!)
  if [[ -z "$(wait_for_window "塔维斯")" ]]; then
    echo "not ok - no Tarvex window within 15 s"; exit 1
  fi
  sleep 1  # the drop target is set up once the window is idle
  local tx ty
  read -r tx ty <<<"$(centre_of 1004 "$(state)")"
  if ! drag_paths "$tx" "$ty" "$work/source.log" "$(windows_path "$1")"; then
    echo "not ok - no drag source window within 15 s"; exit 1
  fi
  window=$(wait_for_window "批量检查扫描分辨率")
  [[ -n "$window" ]] || { echo "not ok - no batch window"; exit 1; }
}
# type_into_batch ID TEXT: a click into the batch window's control ID and
# TEXT typed over what it held.
type_into_batch() {
  local x y
  read -r x y <<<"$(centre_of "$1" "$(batch)")"
  xdotool mousemove --sync "$x" "$y" click 1; sleep 0.3
  xdotool key ctrl+a; xdotool type --delay 60 "$2"; sleep 0.3
}
# click_for_window ID: clicks the batch window's control ID and prints the
# window that opens (empty after 10 s).
click_for_window() {
  local before x y
  before=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)
  read -r x y <<<"$(centre_of "$1" "$(batch)")"
  xdotool mousemove --sync "$x" "$y" click 1
  new_window "$before"
}
# new_window BEFORE: the first visible window that is not in BEFORE (a sorted
# list of window ids, as `xdotool search` prints them), within 10 s.
new_window() {
  local found=""
  for _ in $(seq 1 100); do
    found=$(comm -13 <(echo "$1") <(xdotool search --onlyvisible --name . 2>/dev/null | sort) |
      head -n 1)
    [[ -n "$found" ]] && break
    sleep 0.1
  done
  echo "$found"
}

# drag_paths X Y LOG PATH...: the drag source (in $source) carries the paths
# onto the screen point X Y as a person drags: press inside the source, move
# in steps, release. The source's output goes to LOG.
drag_paths() {
  local x=$1 y=$2 log=$3
  shift 3
  "$wine_run" "$prefix" "$source" "$@" >"$log" 2>&1 &
  local source_pid=$!
  [[ -n "$(wait_for_window "tarvex drag source")" ]] || return 1
  sleep 0.5
  xdotool mousemove --sync 60 60; sleep 0.3
  xdotool mousedown 1; sleep 0.5
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((60 + (x - 60) * step / 8)) $((60 + (y - 60) * step / 8))
    sleep 0.15
  done
  xdotool mouseup 1
  wait "$source_pid" 2>/dev/null
}
