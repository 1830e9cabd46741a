#!/usr/bin/env bash
# Measures what a console's open editor costs the audio on a software renderer: for each edition
# given, jalv hosts the built LV2 plug-in with its editor open on a virtual screen (Mesa's llvmpipe)
# beside a JACK server with the dummy driver and no real-time scheduling (256 frames), and for the
# given seconds a JACK client counts the server's xruns (bench_xrun_count), the host's CPU time is
# read from /proc and the frames the world finished are counted (world_frame_count.so, preloaded).
# With BUSY=n, n busy loops run beside it on the same cores. Everything runs on the cores CORES
# names (12-14 by default), in a home of its own. With TRACE=1 (it needs perf and the rights to
# trace the whole machine), the scheduler is traced for TRACE_SECONDS (15) inside the measured
# minute, and a second line says how long the audio's threads waited for a core and behind whom
# (bench_jack_waits).
#
#     bench/world_load/measure.sh <build folder> <edition letter>... > figures.txt
#
# The build folder is one the plug-ins and the factory folder were built in (`cmake --build <build>
# --target plugins factory_folder`). Prints one line an edition:
#     <edition> busy=<n> xruns=<n> cpu=<% of a core> world_fps=<frames a second>
#     <edition> waits=<n> over4ms=<n> longest=<ms> behind: busy=<%> host=<%> server=<%> rest=<%> host's: <thread> <%>...   (TRACE=1)
# SECONDS_OPEN (60) is how long each editor is measured, SETTLE (20) how long it is open before;
# LV2_DIR names another folder of the built plug-ins (a copy, say, while the build goes on).
set -euo pipefail

build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
cores=${CORES:-12-14}
busy=${BUSY:-0}
seconds=${SECONDS_OPEN:-60}
settle=${SETTLE:-20}
trace=${TRACE:-0}
traceSeconds=${TRACE_SECONDS:-15}
work=$(mktemp -d)
tools="$work/tools"
mkdir -p "$tools" "$work/home"
g++ -O2 -o "$tools/bench_xrun_count" "$here/XrunCount.cpp" -ljack -lpthread
gcc -O2 -shared -fPIC -o "$tools/world_frame_count.so" "$here/WorldFrameCount.c" -ldl
if [ "$trace" = 1 ]; then
    g++ -O2 -o "$tools/bench_jack_waits" "$here/JackWaits.cpp"
fi
cmake --install "$build" --component factory --prefix "$work/prefix" > /dev/null

export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home/run"
export XDG_DATA_DIRS="$work/prefix/share:/usr/share" LV2_PATH="${LV2_DIR:-$build/plugins/LV2}"
export JACK_DEFAULT_SERVER="world_load_$$" JACK_NO_AUDIO_RESERVATION=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

pids=()
cleanup()
{
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=":$((200 + $$ % 500))"
taskset -c "$cores" Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display"
taskset -c "$cores" jackd --no-realtime -d dummy -r 48000 -p 256 > "$work/jackd.log" 2>&1 &
server=$!
pids+=($server)
sleep 3

loops=()
for ((i = 0; i < busy; ++i)); do
    taskset -c "$cores" sh -c 'while :; do :; done' &
    loops+=($!)
    pids+=($!)
done

declare -A names=([a]=KestruneBass [b]=QuorvaleBass [c]=MarluneBass [d]=CindralBass)
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
for edition in "$@"; do
    name=${names[$edition]}
    count="$work/frames-$edition"
    rm -f "$count"
    WORLD_FRAME_COUNT="$count" LD_PRELOAD="$tools/world_frame_count.so" \
        taskset -c "$cores" jalv.gtk3 "https://vashtrel.com/plugins/$name" > "$work/jalv-$edition.log" 2>&1 < /dev/null &
    host=$!
    sleep "$settle"
    framesBefore=$(cat "$count" 2> /dev/null || echo 0)
    ticksBefore=$(cpuTicks "$host")
    if [ "$trace" = 1 ]; then
        (sleep 5 && perf sched record -a -o "$work/sched.data" -- sleep "$traceSeconds" > "$work/perf.log" 2>&1) &
        tracer=$!
    fi
    xruns=$(taskset -c "$cores" "$tools/bench_xrun_count" "$seconds" | awk '{ print $2 }')
    ticksAfter=$(cpuTicks "$host")
    framesAfter=$(cat "$count" 2> /dev/null || echo 0)
    kill "$host" 2> /dev/null || true
    wait "$host" 2> /dev/null || true
    hz=$(getconf CLK_TCK)
    awk -v e="$edition" -v b="$busy" -v x="$xruns" -v t=$((ticksAfter - ticksBefore)) -v f=$((framesAfter - framesBefore)) \
        -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%s busy=%d xruns=%s cpu=%.0f%% world_fps=%.1f\n", e, b, x, 100 * t / hz / s, f / s }'
    if [ "$trace" = 1 ]; then
        wait "$tracer" || true
        echo "$edition $(perf sched timehist -i "$work/sched.data" 2> /dev/null | "$tools/bench_jack_waits" "$host" "$server" "${loops[@]}")"
        rm -f "$work/sched.data"
    fi
    sleep 2
done
# What the worlds chose, as their GPU log says.
find "$HOME" -name gpu.log -exec cat {} + >&2 || true
