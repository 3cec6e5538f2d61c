#!/usr/bin/env bash
# Runs a command with a system keyring the way a desktop login leaves it: a Secret Service
# (gnome-keyring) on the session bus, its default "login" collection unlocked.
#
#   scripts/keyring-session.sh [--current-bus] [--] COMMAND [ARGUMENT...]
#
# By default everything is private to the run: a new session bus (dbus-run-session) and HOME and the
# XDG folders in a temp folder, so the keyring's files and its control socket live there and vanish
# afterwards. With --current-bus the keyring is started on the session bus the caller already has,
# with the caller's HOME (scripts/desktop-session.sh uses this).
#
# The keyring's password is a throw-away value for tests only; it protects nothing. The keyring
# daemon ends with the bus. Exits with the command's exit code.
set -euo pipefail

usage() {
  echo "usage: $0 [--current-bus] [--] COMMAND [ARGUMENT...]" >&2
  exit 2
}

current_bus=0
while (($#)); do
  case "$1" in
    --current-bus) current_bus=1; shift ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
(($#)) || usage

for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "keyring-session: $tool is not installed" >&2; exit 127; }
done

if ((!current_bus)); then
  session=$(mktemp -d "${TMPDIR:-/tmp}/keyring-session.XXXXXX")
  trap 'rm -rf "$session"' EXIT
  mkdir -p "$session/home/.config" "$session/home/.local/share" "$session/home/.local/state" \
    "$session/home/.cache" "$session/runtime"
  chmod 700 "$session/runtime"
  export HOME="$session/home"
  export XDG_CONFIG_HOME="$HOME/.config"
  export XDG_DATA_HOME="$HOME/.local/share"
  export XDG_STATE_HOME="$HOME/.local/state"
  export XDG_CACHE_HOME="$HOME/.cache"
  export XDG_RUNTIME_DIR="$session/runtime"
  unset DBUS_SESSION_BUS_ADDRESS
  status=0
  # Not exec: the trap removes the folder once the session is over.
  dbus-run-session -- "$0" --current-bus -- "$@" || status=$?
  exit "$status"
fi

[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "keyring-session: --current-bus needs a session bus" >&2; exit 1; }

bus_call() {
  dbus-send --session --print-reply=literal --reply-timeout=3000 "$@" 2>/dev/null
}

# Makes the "login" collection with this password (or unlocks it) and sets it as the default.
printf '%s' 'velmora-test-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null

# The daemon claims its name on the bus a moment after it returns. Ask the bus first: a call to the
# service itself would start a second, locked daemon through D-Bus activation.
ready=0
for _ in $(seq 100); do
  if bus_call --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets | grep -q true &&
    bus_call --dest=org.freedesktop.secrets /org/freedesktop/secrets org.freedesktop.Secret.Service.ReadAlias \
      string:default | grep -q '/collection/'; then
    ready=1
    break
  fi
  sleep 0.1
done
if ((!ready)); then
  echo "keyring-session: the keyring did not come up on the session bus within 10 s" >&2
  exit 1
fi

exec "$@"
