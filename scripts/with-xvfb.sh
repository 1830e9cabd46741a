#!/usr/bin/env bash
# Runs a command on a private virtual screen, so that tests which need a window, a popup or OpenGL
# run on a machine without a display: Xvfb at 1920 × 1080 × 24 bits unless KESTRUNE_XVFB_SCREEN
# gives another size (e.g. 1280x720x24), OpenGL through Mesa's software renderer;
# KESTRUNE_XVFB_OPTIONS adds options of the server's (e.g. "-extension MIT-SHM"). The display number
# is drawn from 100..899, never a low one: a program started without DISPLAY (every test that needs
# no screen) connects to :0 when a server answers there, and would die with our server when it ends.
# A number already in use makes the server fail at once and another is drawn, so runs side by side
# never share a display. The command's exit status is returned; the server ends with it.
# KESTRUNE_XVFB_WINDOW_MANAGER=openbox also starts that window manager on the screen, its files in
# the script's own folder, and waits until it manages windows; its process id is in
# KESTRUNE_WINDOW_MANAGER_PID for the command (a test may pause it, as a busy machine does), and it
# ends before the server.
#
# A bare server has no window manager, and so none of the window-manager atoms that the framework
# only looks up (WM_PROTOCOLS among them): a test's window made by the framework directly would then
# set a property named by atom 0 and the X library would end the program. The atoms are created
# here, and -noreset keeps them while no client is connected. KESTRUNE_XVFB_BARE=1 leaves the
# server as it starts, for the tests of what the product does on a server without a window manager.
set -uo pipefail

folder=$(mktemp -d)
server=""
manager=""
cleanup()
{
    if [ -n "$manager" ]; then
        kill -CONT "$manager" 2>/dev/null
        kill "$manager" 2>/dev/null
        wait "$manager" 2>/dev/null
    fi
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$folder"
}
trap cleanup EXIT

read -r -a options <<<"${KESTRUNE_XVFB_OPTIONS:-}"
mkfifo "$folder/display"
number=""
for attempt in 1 2 3 4 5 6 7 8 9 10; do
    candidate=$((100 + RANDOM % 800))
    Xvfb ":$candidate" -displayfd 3 -screen 0 "${KESTRUNE_XVFB_SCREEN:-1920x1080x24}" -nolisten tcp -noreset +extension GLX "${options[@]}" 3>"$folder/display" 2>"$folder/log" &
    server=$!
    # The server writes the number once it accepts clients; one that cannot take the display ends
    # and closes the pipe without writing.
    if read -r -t 30 number <"$folder/display"; then
        break
    fi
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
    number=""
done

if [ -z "$number" ]; then
    echo "with-xvfb: the virtual screen did not start" >&2
    cat "$folder/log" >&2
    exit 1
fi

export DISPLAY=":$number"
if [ -z "${KESTRUNE_XVFB_BARE:-}" ]; then
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
        _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO _NET_WM_STATE _NET_WM_STATE_HIDDEN \
        _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_ABOVE _NET_WM_STATE_FULLSCREEN _NET_FRAME_EXTENTS _MOTIF_WM_HINTS \
        _NET_WM_ALLOWED_ACTIONS; do
        # Setting a property to the atom creates the atom; the property itself is removed afterwards.
        if ! xprop -root -f KESTRUNE_ATOM 32a -set KESTRUNE_ATOM "$atom"; then
            echo "with-xvfb: could not prepare the virtual screen (xprop)" >&2
            exit 1
        fi
    done
    xprop -root -remove KESTRUNE_ATOM
fi

if [ -n "${KESTRUNE_XVFB_WINDOW_MANAGER:-}" ]; then
    if [ "$KESTRUNE_XVFB_WINDOW_MANAGER" != openbox ] || ! command -v openbox >/dev/null; then
        echo "with-xvfb: no window manager \"$KESTRUNE_XVFB_WINDOW_MANAGER\" (scripts/setup.sh installs openbox)" >&2
        exit 1
    fi
    mkdir -p "$folder/manager"
    HOME="$folder/manager" XDG_CONFIG_HOME="$folder/manager" XDG_CACHE_HOME="$folder/manager" XDG_DATA_HOME="$folder/manager" \
        openbox --sm-disable >"$folder/manager.log" 2>&1 &
    manager=$!
    # The manager says so on the root window (_NET_SUPPORTING_WM_CHECK) once it manages windows.
    managing=""
    for attempt in $(seq 300); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
            managing=yes
            break
        fi
        if ! kill -0 "$manager" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    if [ -z "$managing" ]; then
        echo "with-xvfb: the window manager did not start" >&2
        cat "$folder/manager.log" >&2
        exit 1
    fi
    export KESTRUNE_WINDOW_MANAGER_PID=$manager
fi

LIBGL_ALWAYS_SOFTWARE=1 "$@"
