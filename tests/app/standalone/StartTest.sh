#!/usr/bin/env bash
# Starts one standalone application on the test's virtual screen, with a home of its own and no
# audio device, waits for its window, interrupts it as Ctrl-C in a terminal does and checks that it
# said once that it found no audio device, quit within 5 seconds with exit status 0, and left the
# processor state ("filterState") in its settings file.
set -uo pipefail

app=$1
name=$(basename "$app")
source "$(dirname "$0")/AppSession.sh"
fail()
{
    echo "$name: $*" >&2
    exit 1
}

ownHome "$work"

"$app" >"$work/output" 2>&1 &
pid=$!

shown=""
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || { cat "$work/output" >&2; fail "ended before it showed its window"; }
    if xwininfo -root -tree 2>/dev/null | grep -q "\"$name\""; then
        shown=yes
        break
    fi
    sleep 0.1
done
[ -n "$shown" ] || fail "showed no window within 60 s"

endBy INT 5
status=$?
[ "$status" -ne 124 ] || fail "still running 5 s after the interrupt"
[ "$status" -eq 0 ] || { cat "$work/output" >&2; fail "exit status $status"; }

grep -qx "$name: no audio device found (ALSA); playing nothing until one is chosen under Options" "$work/output" \
    || { cat "$work/output" >&2; fail "did not say on standard error that it found no audio device"; }

settings="$XDG_DATA_HOME/$name.settings"
[ -f "$settings" ] || fail "no settings file at $settings"
grep -q 'name="filterState"' "$settings" || fail "no processor state in $settings"
echo "$name: shown, quit on the interrupt with status 0, state saved"
