#!/usr/bin/env bash
# Plays one standalone application through a JACK server of the test's own: the dummy driver (no
# audio device), no realtime scheduling, a server name and a temporary folder of its own, and a
# stored audio setup naming the device type "JACK" in the application's home. The application's
# ports must appear on that server under a client named after it, connected to the server's
# playback ports, and go when it quits. Started again with the server gone, the application must
# say on standard error that it found no JACK server, start silent (the sound library reads an empty
# configuration) and keep the stored JACK setup for the next start. The server and the application
# end with the test, however it ends.
#
# JACK keeps the sockets and shared memory of every server and client in /dev/shm, a client's under
# its name alone: clients of one name (the application's, the port lister's) on two tests' servers
# would take each other's. Where the system lets a user make namespaces, the test runs in a mount
# namespace of its own with a /dev/shm of its own.
set -uo pipefail
if [ -z "${KESTRUNE_JACK_SHM:-}" ] && unshare --map-root-user --mount true 2>/dev/null; then
    exec unshare --map-root-user --mount sh -c 'mount -t tmpfs tmpfs /dev/shm && exec env KESTRUNE_JACK_SHM=private "$0" "$@"' "$0" "$@"
fi
[ "${KESTRUNE_JACK_SHM:-}" = private ] || echo "JackTest: no namespace of its own; JACK's /dev/shm is shared with other programs" >&2

app=$1
name=$(basename "$app")
folder=$(mktemp -d)
server=""
pid=""
# within <seconds> <command...>: runs the command until it succeeds; false at the deadline.
within()
{
    local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000))
    shift
    until "$@"; do
        [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# stop <pid> <signal>: the signal, then KILL when the process is still there after 5 seconds.
stop()
{
    kill -"$2" "$1" 2>/dev/null || return 0
    within 5 gone "$1" || kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}
gone() { ! kill -0 "$1" 2>/dev/null; }
cleanup()
{
    [ -n "$pid" ] && stop "$pid" KILL
    [ -n "$server" ] && stop "$server" TERM
    rm -rf "$folder"
}
trap cleanup EXIT
fail()
{
    echo "$name: $*" >&2
    exit 1
}
{ command -v jackd && command -v jack_lsp; } >/dev/null || fail "no jackd or jack_lsp (package jackd2; scripts/setup.sh installs it)"

export HOME="$folder/home" XDG_DATA_HOME="$folder/home/.local/share" XDG_CONFIG_HOME="$folder/home/.config"
export XDG_CACHE_HOME="$folder/home/.cache" XDG_RUNTIME_DIR="$folder/run" XDG_DATA_DIRS="$folder/machine/share"
export TMPDIR="$folder/tmp" JACK_DEFAULT_SERVER="kestrune-test-$$-$RANDOM"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_DIRS" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
export ALSA_CONFIG_PATH="$folder/alsa.conf"
: >"$ALSA_CONFIG_PATH"

settings="$XDG_DATA_HOME/$name.settings"
cat >"$settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
EOF

# connected <port> <other port>: the server lists the connection.
connected()
{
    jack_lsp -c 2>/dev/null | awk -v port="$1" -v other="$2" '
        /^[^ \t]/ { current = $0; next }
        current == port { sub (/^[ \t]+/, ""); if ($0 == other) found = 1 }
        END { exit found ? 0 : 1 }'
}
has_client() { jack_lsp 2>/dev/null | grep -q "^$name:"; }
no_client() { ! has_client; }
server_up() { jack_lsp 2>/dev/null | grep -qx system:playback_1; }
running() { ! gone "$pid"; }
# while_running <command...>: the command, while the application runs; the test fails once it ended.
while_running()
{
    running || { cat "$folder/output" >&2; fail "ended early"; }
    "$@"
}
shown() { xwininfo -root -tree 2>/dev/null | grep -q "\"$name\""; }
playing() { connected "$name:out_1" system:playback_1 && connected "$name:out_2" system:playback_2; }
# Interrupts the application as Ctrl-C in a terminal does; it must end within 5 seconds with status 0.
quit()
{
    kill -INT "$pid"
    within 5 gone "$pid" || fail "still running 5 s after the interrupt"
    wait "$pid"
    local status=$?
    pid=""
    [ "$status" -eq 0 ] || { cat "$folder/output" >&2; fail "exit status $status"; }
}

# A client's cycle may take up to 10 s before the server drops it, as on a loaded machine it can.
jackd --no-realtime --timeout 10000 -n "$JACK_DEFAULT_SERVER" -d dummy >"$folder/jackd.log" 2>&1 &
server=$!
within 30 server_up || { cat "$folder/jackd.log" >&2; fail "the test's JACK server did not start within 30 s"; }

"$app" >"$folder/output" 2>&1 &
pid=$!
within 60 while_running playing \
    || { jack_lsp -c >&2; cat "$folder/output" >&2; fail "its ports were not connected to the server's playback within 60 s"; }
jack_lsp 2>/dev/null | grep -qx "$name:in_1" || { jack_lsp >&2; fail "no input port on the server"; }
within 60 while_running shown || fail "showed no window within 60 s"
quit
within 5 no_client || { jack_lsp >&2; fail "its client stayed on the server after it quit"; }
grep -q 'deviceType="JACK"' "$settings" || fail "the stored audio setup no longer names JACK"

stop "$server" TERM
server=""
"$app" >"$folder/output" 2>&1 &
pid=$!
within 60 while_running shown || fail "showed no window within 60 s without the server"
quit
grep -qx "$name: could not open the audio device \"system\" (JACK): no JACK server found; playing nothing until one is chosen under Options" \
    "$folder/output" || { cat "$folder/output" >&2; fail "did not say on standard error that it found no JACK server"; }
grep -q 'deviceType="JACK"' "$settings" || fail "the start without the server lost the stored JACK setup"
echo "$name: played through the test's JACK server, and without it said so and kept its JACK setup"
