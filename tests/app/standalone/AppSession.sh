# Sourced by the standalone applications' shell tests: the test's folder (work), a home of the
# application's own, and its end by a signal. pid is the running application, empty while none
# runs. When the test ends, however it ends, an application still running is killed, the
# script's own whenEnding runs if it has one, and the folder goes.
work=$(mktemp -d)
pid=""
endSession()
{
    endAnyApplication
    if declare -F whenEnding >/dev/null; then
        whenEnding
    fi
    rm -rf "$work"
}
trap endSession EXIT

# ownHome <folder>: HOME and the XDG folders inside the folder, and no audio device whatever the
# machine has: the sound library reads an empty configuration, and JACK looks for a server that
# nobody runs.
ownHome()
{
    export HOME="$1/home" XDG_DATA_HOME="$1/home/.local/share" XDG_CONFIG_HOME="$1/home/.config"
    export XDG_CACHE_HOME="$1/home/.cache" XDG_RUNTIME_DIR="$1/run" XDG_DATA_DIRS="$1/machine/share"
    mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_DIRS"
    chmod 700 "$XDG_RUNTIME_DIR"
    export ALSA_CONFIG_PATH="$1/alsa.conf" JACK_DEFAULT_SERVER="kestrune-none-$$-$RANDOM"
    : >"$ALSA_CONFIG_PATH"
}

# endBy <signal> <seconds>: the signal to the application, then up to the seconds for it to end.
# Returns its exit status, or 124 when it was still running (it is killed then).
endBy()
{
    kill "-$1" "$pid"
    for _ in $(seq $(($2 * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    local status=124
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    else
        wait "$pid"
        status=$?
    fi
    pid=""
    return "$status"
}

# An application still running when the test ends goes with it.
endAnyApplication()
{
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
}
