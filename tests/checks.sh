# Counting checks for the shell tests: source it, call check/pass/fail, end with
# `finish`, which prints the CTest-readable tally and fails when anything failed.
passed=0
failed=0
pass() { passed=$((passed + 1)); [ -n "${1:-}" ] && echo "PASS: $1"; return 0; }
fail() { failed=$((failed + 1)); echo "FAIL: $1${2:+: $2}"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
finish() { echo "$passed passed, $failed failed"; [ "$failed" -eq 0 ]; }
