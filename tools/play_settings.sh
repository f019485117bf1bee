# Sourced by play.sh: what the launch options and the settings files say about where the game
# finds its archives and its game service. Kept apart so the tests can call it without a build.

# Reads the launch options as the game does (a value option takes the next argument, whatever
# it is) and sets play_dat_given, play_profile and play_server_given.
play_scan_options() {
  play_dat_given=0
  play_profile=""
  play_server_given=0
  local args=("$@") i name value
  for ((i = 0; i < ${#args[@]}; i++)); do
    name=${args[i]}
    case "$name" in
      --dat | --seed | --run-minutes | --time-scale | --grant-xp | --pit | --difficulty | --class | \
        --chest-pick | --server-host | --server-lan | --server-url | --profile | --menu | --challenge | \
        --skin | --shirt-color | --hair-color | --look | --creation-page | --hub-tab | --character | \
        --screenshot | --shot-delay | --skip-to | --kill-boss-after | --end-after | --bench | \
        --cam-dist | --cam-pitch | --size) ;;
      *) continue ;;
    esac
    value=""
    if ((i + 1 < ${#args[@]})); then
      i=$((i + 1))
      value=${args[i]}
    fi
    case "$name" in
      --dat) [[ -z "$value" ]] || play_dat_given=1 ;;
      --profile) play_profile=$value ;;
      # An empty value changes nothing, and the LAN address "none" only empties it.
      --server-host | --server-url) [[ -z "$value" ]] || play_server_given=1 ;;
      --server-lan) [[ -z "$value" || "$value" == none ]] || play_server_given=1 ;;
    esac
  done
}

# The folder the game keeps its save data and its own "server.json" in.
play_save_folder() {
  local folder
  if [[ -n "${VE_SAVE_DIR:-}" ]]; then
    folder=$VE_SAVE_DIR
  elif [[ -n "${XDG_DATA_HOME:-}" ]]; then
    folder=$XDG_DATA_HOME/VelmorasStalwarts
  elif [[ -n "${HOME:-}" ]]; then
    folder=$HOME/.local/share/VelmorasStalwarts
  else
    folder=VelmorasStalwarts
  fi
  if [[ -n "$play_profile" ]]; then folder=$folder/profiles/$play_profile; fi
  printf '%s\n' "$folder"
}

# True when the game would contact a game service: a server option was given, or a
# "server.json" lies in the install folder (the one holding "data") or in the save folder.
# Call play_scan_options first.
play_service_configured() {
  local install=$1
  ((play_server_given)) || [[ -f "$install/server.json" || -f "$(play_save_folder)/server.json" ]]
}

# Runs a build step with its whole output in the log file $1; $2 names the step ("configure" or
# "build"), the rest of the arguments are the command. Ninja's "[done/total]" lines become one
# progress line: redrawn in place on a terminal, else written at each further quarter. A failure
# shows the log's last lines and names the log. Returns the command's status.
play_quiet_build() {
  local log=$1 step=$2 status
  shift 2
  : >"$log"
  # Tested in the if, a failing pipeline does not end a script under set -e before it is told.
  if "$@" 2>&1 | play_build_progress "$log"; then status=0; else status=${PIPESTATUS[0]}; fi
  if ((status != 0)); then
    echo "play: the $step failed (status $status); its last lines:" >&2
    tail -n 20 "$log" >&2
    echo "play: the full build log is $log" >&2
  fi
  return "$status"
}

# Reads build output, appends it to the log $1 and reports the progress on standard error.
play_build_progress() {
  local log=$1 line started=0 quarter=-1 done total percent
  # The last line may lack its newline (a tool ended mid-line).
  while IFS= read -r line || [[ -n $line ]]; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done=${BASH_REMATCH[1]}
    total=${BASH_REMATCH[2]}
    # "[0/n]" is ninja checking whether anything is to be done at all.
    ((done > 0 && total > 0)) || continue
    if ((!started)); then
      started=1
      echo "play: building the optimised game ($total steps; a first build takes a few minutes; log: $log)" >&2
    fi
    percent=$((done * 100 / total))
    if [[ -t 2 ]]; then
      printf '\rplay: built %d of %d steps (%d%%)' "$done" "$total" "$percent" >&2
    elif ((percent / 25 > quarter)); then
      quarter=$((percent / 25))
      echo "play: built $done of $total steps ($percent%)" >&2
    fi
  done
  if ((started)) && [[ -t 2 ]]; then echo >&2; fi
  return 0
}
