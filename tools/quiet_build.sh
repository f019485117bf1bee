# Sourced by play.sh and setup.sh: a build step's whole output goes to a log, and the terminal
# gets a header, a progress line and, on failure, the log's last lines.

# quiet_build WHO LOG STEP WHAT NOTE COMMAND...: runs COMMAND with its output appended to LOG.
# WHO prefixes every line ("play", "setup"); STEP names the step in a failure ("configure",
# "build"); WHAT and NOTE fill the header "WHO: building WHAT (N steps; NOTElog: LOG)". Ninja's
# "[done/total]" lines become one progress line: redrawn in place on a terminal, else written at
# each further quarter. Returns the command's status.
quiet_build() {
  local who=$1 log=$2 step=$3 what=$4 note=$5 status
  shift 5
  # Tested in the if, a failing pipeline does not end a script under set -e before it is told.
  if "$@" 2>&1 | build_progress "$who" "$log" "$what" "$note"; then status=0; else status=${PIPESTATUS[0]}; fi
  if ((status != 0)); then
    echo "$who: the $step failed (status $status); its last lines:" >&2
    tail -n 20 "$log" >&2
    echo "$who: the full build log is $log" >&2
  fi
  return "$status"
}

# Reads a tool's output, appends it to the log and reports the progress on standard error.
build_progress() {
  local who=$1 log=$2 what=$3 note=$4 line started=0 waiting=0 quarter=-1 done total percent
  # The last line may lack its newline (a tool ended mid-line).
  while IFS= read -r line || [[ -n $line ]]; do
    printf '%s\n' "$line" >>"$log"
    # apt waits for a package lock another package manager holds; say so once.
    if ((!waiting)) && [[ $line == "Waiting for cache lock: "* ]]; then
      waiting=1
      echo "$who: waiting for the package lock (${line#Waiting for cache lock: })" >&2
    fi
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done=${BASH_REMATCH[1]}
    total=${BASH_REMATCH[2]}
    # "[0/n]" is ninja checking whether anything is to be done at all.
    ((done > 0 && total > 0)) || continue
    if ((!started)); then
      started=1
      echo "$who: building $what ($total steps; ${note}log: $log)" >&2
    fi
    percent=$((done * 100 / total))
    if [[ -t 2 ]]; then
      printf '\r%s: built %d of %d steps (%d%%)' "$who" "$done" "$total" "$percent" >&2
    elif ((percent / 25 > quarter)); then
      quarter=$((percent / 25))
      echo "$who: built $done of $total steps ($percent%)" >&2
    fi
  done
  if ((started)) && [[ -t 2 ]]; then echo >&2; fi
  return 0
}
