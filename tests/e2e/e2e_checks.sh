# Shared by the end-to-end scripts (sourced): counted checks, reading the
# probe's state dumps, finding windows and dragging files with real X input.
# Needs $wine_run, $prefix and $probe (and $source for drag_paths).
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
