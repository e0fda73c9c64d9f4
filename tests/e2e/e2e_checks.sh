# Shared by the end-to-end scripts (sourced): counted checks and reading the
# probe's state dumps. Needs $wine_run, $prefix and $probe.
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
