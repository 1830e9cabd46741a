#!/usr/bin/env bash
# Edition A's application on the test's virtual screen ended as a desktop's logout or a service
# manager ends it (SIGTERM) and as a closing terminal does (SIGHUP): the window moved through the
# X server and the gate switched with its key first, then the Options menu opened with a click,
# which shows that the application has taken the key (the server hands it the key before the
# click). Each signal must end the application with status 0 and the window's place and the
# sound stored; at the next start the window opens there, and the sound it plays is the one left
# (ended once more, it stores the same sound again).
set -uo pipefail

app=$1
name=$(basename "$app")
python=/usr/bin/python3
source "$(dirname "$0")/AppSession.sh"
fail()
{
    echo "$name: $*" >&2
    [ -f "$work/output" ] && cat "$work/output" >&2
    exit 1
}

# Starts the application and waits for its window to show on the screen (window: its id).
start()
{
    "$app" >"$work/output" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || fail "ended before it showed its window"
        [ -n "$window" ] || window=$(xwininfo -root -tree 2>/dev/null | awk -v title="\"$name\":" '$2 == title { print $1; exit }')
        [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable" && return
        sleep 0.1
    done
    fail "showed no window within 60 s"
}

# Where the X server has the window: "x y".
place()
{
    xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
}

end()
{
    endBy "$1" 10
    local status=$?
    [ "$status" -ne 124 ] || fail "still running 10 s after SIG$1"
    [ "$status" -eq 0 ] || fail "SIG$1 ended it with status $status"
}

# A stored value of the settings file.
stored()
{
    grep -o "name=\"$1\" val=\"[^\"]*\"" "$settings" | sed 's/.* val="\(.*\)"/\1/'
}

# The gate switch of the sound the settings file holds: the live state's "gate_on" in the
# processor state (the framework's text form of the binary blob: its size, a point, then six bits
# a character, lowest first).
storedGate()
{
    stored filterState | "$python" -c '
import re, sys
size, chars = sys.stdin.read().strip().split(".", 1)
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
number = sum(table.index(c) << (6 * i) for i, c in enumerate(chars))
blob = number.to_bytes((6 * len(chars) + 7) // 8, "little")[: int(size)]
live = blob[8:].decode("utf-8").split("<Snaps", 1)[0]
print(re.search(r"<PARAM id=\"gate_on\" value=\"([^\"]*)\"", live).group(1))'
}

round=0
for signal in TERM HUP; do
    round=$((round + 1))
    ownHome "$work/$signal"
    settings="$XDG_DATA_HOME/$name.settings"
    x=$((100 + 40 * round))
    y=$((60 + 30 * round))

    start
    xdotool windowmove "$window" "$x" "$y"
    for _ in $(seq 100); do
        [ "$(place)" = "$x $y" ] && break
        sleep 0.1
    done
    [ "$(place)" = "$x $y" ] || fail "the window did not move to $x $y: it stands at $(place)"
    xdotool windowfocus --sync "$window" key g
    xdotool mousemove --window "$window" 38 13 click 1 # the title bar's Options button
    for _ in $(seq 100); do
        [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ] && break
        sleep 0.1
    done
    [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ] || fail "the Options menu did not open within 10 s"
    end "$signal"

    [ "$(stored windowX) $(stored windowY)" = "$x $y" ] || fail "SIG$signal stored the place $(stored windowX) $(stored windowY), not $x $y"
    [ "$(storedGate)" = "1.0" ] || fail "SIG$signal stored the gate as $(storedGate), not switched on"

    start
    [ "$(place)" = "$x $y" ] || fail "after SIG$signal it opened at $(place), not $x $y"
    end "$signal"
    [ "$(storedGate)" = "1.0" ] || fail "after SIG$signal it started with the gate $(storedGate), not as it was left"
done
echo "$name: SIGTERM and SIGHUP end it with status 0, its window's place and its sound kept"
