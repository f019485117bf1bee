# Sourced by play.sh: what the launch options and the settings files say about where the game
# finds its archives and its game service. Kept apart so the tests can call it without a build.
source "$(dirname "${BASH_SOURCE[0]}")/quiet_build.sh"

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

# A step of the game's own build (see quiet_build.sh); $1 is the log, $2 the step, the rest the
# command.
play_quiet_build() {
  local log=$1 step=$2
  shift 2
  quiet_build play "$log" "$step" "the optimised game" "a first build takes a few minutes; " "$@"
}
