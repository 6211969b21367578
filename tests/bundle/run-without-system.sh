#!/usr/bin/env bash
# Runs an unpacked bundle as on a desktop without GnuPG, GPGME and Qt: inside a private mount
# namespace (unshare -m, as root) the system's GnuPG programs and the libraries the bundle
# carries are covered by empty files, and the system's Qt plugins by an empty folder.
#   unshare -m --propagation private bash run-without-system.sh BUNDLE_ROOT
# Starts BUNDLE_ROOT/sealpad on the offscreen platform, waits until its context has set up the
# keyring, then generates a key, encrypts and decrypts a text with BUNDLE_ROOT/bin/gpg, stops
# the agent with BUNDLE_ROOT/bin/gpgconf and ends the program. Reports on standard output, one
# "name: value" line each: decrypted, agent (its executable), agent-stopped, sealpad-running,
# then the program's standard error between "errors-begin" and "errors-end".
set -uo pipefail
ROOT="$1"

# The first library of that name in the loader's cache (awk reads the whole list: a reader
# that stops early would end ldconfig with SIGPIPE, a failure under pipefail).
cached_lib() {
  ldconfig -p | awk -v n="$1" '$1 == n && path == "" {path = $NF} END {print path}'
}
hidden_libs=(libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6 libgpgme.so.11 libgcrypt.so.20
             libassuan.so.0 libnpth.so.0 libgpg-error.so.0 libicuuc.so.72)
paths=()
for lib in "${hidden_libs[@]}"; do
  path="$(cached_lib "$lib")"
  [ -n "$path" ] && paths+=("$(readlink -f "$path")")
done
for program in gpg gpg-agent gpgconf gpg-connect-agent; do
  path="$(command -v "$program" || true)"
  [ -n "$path" ] && paths+=("$(readlink -f "$path")")
done
qt_plugins="$(dirname "$(readlink -f "$(cached_lib libQt6Core.so.6)")")/qt6"
empty="$(mktemp -d)"
for path in "${paths[@]}"; do
  mount --bind /dev/null "$path" || { echo "cannot cover $path"; exit 1; }
done
if [ -d "$qt_plugins" ]; then mount --bind "$empty" "$qt_plugins" || { echo "cannot cover $qt_plugins"; exit 1; }; fi

cd /
errors="$(mktemp)"
env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen GNUPGHOME=/nonexistent "$ROOT/sealpad" 2>"$errors" &
program=$!
for _ in $(seq 200); do
  [ -f "$ROOT/keydb/pubring.kbx" ] && break
  sleep 0.1
done

gpg=("$ROOT/bin/gpg" --homedir "$ROOT/keydb" --batch --no-tty --pinentry-mode loopback --passphrase "alone 1")
"${gpg[@]}" --quick-gen-key "Alone <alone@example.org>" default default never 2>"$errors.gpg" ||
  { echo "keygen-failed:"; cat "$errors.gpg"; }
plain="$(printf 'carried on a stick\n' | "${gpg[@]}" -e -a -r alone@example.org 2>>"$errors.gpg" | "${gpg[@]}" -d 2>>"$errors.gpg")"
echo "decrypted: $plain"
[ "$plain" = "carried on a stick" ] || { echo "gpg-errors:"; cat "$errors.gpg"; }

agent_pid=""
for proc in /proc/[0-9]*; do
  cmdline="$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null || true)"
  if [[ "$cmdline" == gpg-agent*"--homedir $ROOT/keydb"* ]]; then
    agent_pid="${proc#/proc/}"
    echo "agent: $(readlink "$proc/exe")"
  fi
done
"$ROOT/bin/gpgconf" --homedir "$ROOT/keydb" --kill all
for _ in $(seq 50); do
  [ -n "$agent_pid" ] && [ -d "/proc/$agent_pid" ] || break
  sleep 0.1
done
if [ -n "$agent_pid" ] && [ ! -d "/proc/$agent_pid" ]; then echo "agent-stopped: yes"; else echo "agent-stopped: no"; fi

if [ -d "/proc/$program" ]; then echo "sealpad-running: yes"; else echo "sealpad-running: no"; fi
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
echo "errors-begin"
cat "$errors"
echo "errors-end"
rm -rf "$empty" "$errors" "$errors.gpg"
