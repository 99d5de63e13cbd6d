# Sourced by the scripts that start a Windows program under Wine and watch it. Wine runs each
# Windows program as one Linux process: $pid, read from /proc.

program_alive() { [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; }

# CPU ticks of the whole process, user and system. The name in /proc/<pid>/stat sits in
# parentheses and may hold spaces: the fields are counted from its closing parenthesis.
program_cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat" 2>/dev/null || echo 0; }

program_rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0; }

mib() { awk -v k="$1" 'BEGIN { printf("%.1f", k / 1024) }'; }

# Waits until the file holds the text; gives up early when the program has ended.
wait_for_line() {  # file, text, seconds
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    [ -n "${pid:-}" ] && ! program_alive && return 1
    sleep 0.1
  done
  return 1
}

# Asks the program to quit through its tray window and waits for it to end.
quit_through_tray() {  # vorix_tray_command.exe, seconds
  local i
  "$WINE" "$1" quit >/dev/null 2>&1
  for ((i = 0; i < $2 * 10; i++)); do
    program_alive || return 0
    sleep 0.1
  done
  return 1
}

# A scratch folder in $work, removed at exit with the program stopped.
make_scratch_folder() {  # [command run at exit, before the folder goes]
  work=$(mktemp -d)
  pid=
  scratch_exit=${1:-}
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; ${scratch_exit:-:}; rm -rf "$work"' EXIT
}

# A scratch folder with a copy of the main program, for a test that starts it there.
program_in_scratch_folder() {  # build folder, [command run at exit]
  make_scratch_folder "${2:-}"
  cp "$1/vorix_system_monitor.exe" "$work/"
}

# A test's checks: each prints ok or FAILED and counts the failures in $failures.
failures=0
check() {  # description, command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
has_line() { grep -qF -- "$2" "$1"; }
