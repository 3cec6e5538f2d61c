#!/usr/bin/env bash
# Runs a command inside a throw-away desktop session for tests: its own X server (Xvfb, no TCP
# listener), its own session bus with an unlocked keyring on it (gnome-keyring, as a desktop login
# leaves it; see keyring-session.sh) and, unless a home is given, its own HOME and XDG folders.
# Everything it started is stopped at the end, and it exits with the command's exit code.
#
#   scripts/desktop-session.sh [--home DIR] [--] COMMAND [ARGUMENT...]
#
# --home DIR keeps HOME and the XDG folders in DIR (created when missing) instead of a temp folder.
set -euo pipefail

usage() {
  echo "usage: $0 [--home DIR] [--] COMMAND [ARGUMENT...]" >&2
  exit 2
}

home=""
while (($#)); do
  case "$1" in
    --home)
      (($# >= 2)) || usage
      home=$2
      shift 2
      ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
(($#)) || usage

for tool in Xvfb dbus-run-session gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "desktop-session: $tool is not installed" >&2; exit 127; }
done

scripts=$(cd "$(dirname "$0")" && pwd)
session=$(mktemp -d "${TMPDIR:-/tmp}/desktop-session.XXXXXX")
xvfb_pid=""
child_pid=""

cleanup() {
  if [ -n "$child_pid" ] && kill -0 "$child_pid" 2>/dev/null; then
    kill -TERM "$child_pid" 2>/dev/null || true
    wait "$child_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$session"
}
trap cleanup EXIT
# A signal to this script is passed on to the command; cleanup then runs on the way out.
forward() {
  [ -n "$child_pid" ] && kill "-$1" "$child_pid" 2>/dev/null
  return 0
}
trap 'forward INT' INT
trap 'forward TERM' TERM
trap 'forward HUP' HUP

# Xvfb picks a free display itself and writes its number to the given descriptor, so sessions
# started side by side never race for a number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset \
  3>"$session/display" >"$session/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 300); do
  [ -s "$session/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "desktop-session: Xvfb did not start:" >&2
    cat "$session/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
display=$(tr -dc '0-9' <"$session/display")
if [ -z "$display" ]; then
  echo "desktop-session: Xvfb gave no display number within 30 s" >&2
  exit 1
fi

# Compiled GL shaders are a cache of the machine, not of a test: they stay where the caller's own
# programs keep them, so a run doesn't compile them again for every app it starts.
export MESA_SHADER_CACHE_DIR="${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-$session}/.cache}/mesa_shader_cache}"

if [ -z "$home" ]; then
  home="$session/home"
fi
mkdir -p "$home"
home=$(cd "$home" && pwd)
runtime="$session/runtime"
mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache" "$runtime"
chmod 700 "$runtime"

export DISPLAY=":$display"
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_STATE_HOME="$home/.local/state"
export XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$runtime"
export NO_AT_BRIDGE=1
export GDK_BACKEND=x11
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XAUTHORITY

# Run in the background so a signal reaches the trap at once instead of after the command ends.
# Without the keyring the app would find no usable keychain and keep secrets in its encrypted file,
# with a warning in its log; with it the app meets what a desktop user has.
dbus-run-session -- bash "$scripts/keyring-session.sh" --current-bus -- "$@" &
child_pid=$!
# wait returns early (above 128) when a trapped signal arrives; keep waiting until the command ends,
# then ask once more: bash keeps an ended child's status.
while kill -0 "$child_pid" 2>/dev/null; do
  wait "$child_pid" 2>/dev/null || true
done
status=0
wait "$child_pid" 2>/dev/null || status=$?
child_pid=""
exit "$status"
