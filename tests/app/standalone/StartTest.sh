#!/usr/bin/env bash
# Starts one standalone application on the test's virtual screen, with a home of its own and no
# audio device, waits for its window, interrupts it as Ctrl-C in a terminal does and checks that it
# said once that it found no audio device, quit within 5 seconds with exit status 0, and left the
# processor state ("filterState") in its settings file.
set -uo pipefail

app=$1
name=$(basename "$app")
home=$(mktemp -d)
pid=""
cleanup()
{
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$home"
}
trap cleanup EXIT
fail()
{
    echo "$name: $*" >&2
    exit 1
}

export HOME="$home/home" XDG_DATA_HOME="$home/home/.local/share" XDG_CONFIG_HOME="$home/home/.config"
export XDG_CACHE_HOME="$home/home/.cache" XDG_RUNTIME_DIR="$home/run" XDG_DATA_DIRS="$home/machine/share"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_DIRS"
chmod 700 "$XDG_RUNTIME_DIR"
# No audio device whatever the machine has: the sound library reads an empty configuration, and
# JACK looks for a server that nobody runs.
export ALSA_CONFIG_PATH="$home/alsa.conf" JACK_DEFAULT_SERVER="kestrune-none-$$-$RANDOM"
: >"$ALSA_CONFIG_PATH"

"$app" >"$home/output" 2>&1 &
pid=$!

shown=""
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || { cat "$home/output" >&2; fail "ended before it showed its window"; }
    if xwininfo -root -tree 2>/dev/null | grep -q "\"$name\""; then
        shown=yes
        break
    fi
    sleep 0.1
done
[ -n "$shown" ] || fail "showed no window within 60 s"

kill -INT "$pid"
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 5 s after the interrupt"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || { cat "$home/output" >&2; fail "exit status $status"; }

grep -qx "$name: no audio device found (ALSA); playing nothing until one is chosen under Options" "$home/output" \
    || { cat "$home/output" >&2; fail "did not say on standard error that it found no audio device"; }

settings="$XDG_DATA_HOME/$name.settings"
[ -f "$settings" ] || fail "no settings file at $settings"
grep -q 'name="filterState"' "$settings" || fail "no processor state in $settings"
echo "$name: shown, quit on the interrupt with status 0, state saved"
