#!/usr/bin/env bash
# Installs what is missing, checks the sources' layout, builds everything and runs every test: the
# unit and integration tests, the lock-free hand-overs' races under TSan, and a short run of each fuzz
# target under ASan/UBSan. Tests labelled
# "xvfb" (editor windows, popups, OpenGL) need no display: their command runs inside
# scripts/with-xvfb.sh, a private virtual screen.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/check-format.sh

jobs=$(nproc)
build=${KESTRUNE_BUILD_DIR:-build}
# The builds take several gigabytes (the release folder alone 2.2 GB): what the disk has free is said first,
# so that a build that runs out of it says why.
mkdir -p "$build"
df -h "$build" | awk 'NR == 2 { print "disk: " $4 " free of " $2 " where the builds go" }'

# The benchmarks are measuring tools run by hand, not tests: this folder is configured without them
# (-DKESTRUNE_BENCH=ON and the target "benchmarks" build them, and `ctest -L bench` smoke-runs
# them). Nor does it build the fuzz targets' seed replays: the fuzz runs below start from the same
# seeds under the sanitizers.
cmake -S . -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_BENCH=OFF -DKESTRUNE_FUZZ_REPLAYS=OFF
cmake --build "$build/release" --parallel "$jobs"
framework="$(cd "$build/release" && pwd)"

# The sanitizer builds below compile behind the release tests, taking only the processor time the
# tests leave (a test waiting for a window or a timer): the race build at the lowest priority, the
# fuzz build only when nothing else wants a processor (the idle scheduling class), so that it takes
# what the race build leaves as well. Each runs in a process group of its own, its output in a log
# that is shown when it fails, and ends with this script.
set -m
declare -A builders=()
trap 'for group in "${builders[@]}"; do kill -- "-$group" 2>/dev/null || true; done' EXIT
build_behind() # <log> <priority: low | idle> <command>...
{
    local log=$1 priority=$2
    shift 2
    (
        if [ "$priority" = idle ]; then
            chrt --idle -p 0 "$BASHPID" >/dev/null
        else
            renice -n 19 -p "$BASHPID" >/dev/null
        fi
        "$@"
    ) >"$log" 2>&1 &
    builders[$log]=$!
}
finish_behind() # <log>: waits for the build writing that log
{
    local log=$1 status=0
    wait "${builders[$log]}" || status=$?
    unset "builders[$log]"
    if [ "$status" -ne 0 ]; then
        tail -n 200 "$log"
        echo "the build logged in $log failed" >&2
        exit "$status"
    fi
}

# The lock-free hand-overs under ThreadSanitizer, each raced by a writer and a reader: the tuner
# ring; the channel engine's blend override, read by the processor's amp-blend update on another
# thread while channels switch, and the amp block's players, played by the audio thread while the
# units of switched channels load and unload; a spectrum tap's frames against the editors' live
# spectrum analyser; the amp scope feed, with bin-count requests, against a reading scope; the
# compressor history and octave ring against the faceplate's graph and scope; the chorus's phase
# ring and the envelope filter's cutoff ring against the chorus picture and the envelope curve; the
# level meters against the volume columns and the gate learner; the demo loop's play button against
# processBlock; the MIDI records the audio thread writes against the console's poll; the standalone
# input picker's block against its choices and meters; and two of edition B's world drives
# generating their moons at once on two threads; the console glass's world frames, handed from the
# world's thread to the glass's. Only the program of their files (tests_races) is built in this
# folder, at -Og with line tables only: that builds in under half the time of -O2 with full debug
# information (a sixth less than -O1), and every report still names its functions and lines. The
# races are our code's: the framework, third-party code, is linked as the release build compiled
# it, not instrumented (its locks and threads are the C library's, which the sanitizer sees all the
# same).
build_race_program()
{
    cmake -S . -B "$build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE=thread -DKESTRUNE_BENCH=OFF \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-Og -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1 -DNDEBUG" \
        -DKESTRUNE_FRAMEWORK_FROM="$framework"
    cmake --build "$build/tsan" --target tests_races --parallel "$jobs"
}
# The fuzz targets are built with clang and libFuzzer in a folder of their own; each runs for 5
# seconds here, built at -O0, which builds in two thirds of the time of the fuzz build's usual -O1
# and tries fewer inputs in those seconds (longer runs by hand: -DKESTRUNE_FUZZ_SECONDS=<n>
# -DKESTRUNE_FUZZ_OPTIMISATION=-O1). The fuzz build does not instrument the framework, so it links
# the one the release build compiled instead of compiling its own.
build_fuzz_targets()
{
    cmake -S . -B "$build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DKESTRUNE_FUZZ=ON -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF -DKESTRUNE_FUZZ_SECONDS=5 -DKESTRUNE_FUZZ_OPTIMISATION=-O0 \
        -DKESTRUNE_FRAMEWORK_FROM="$framework"
    cmake --build "$build/fuzz" --target fuzzers --parallel "$jobs"
}

build_behind "$build/tsan-build.log" low build_race_program
build_behind "$build/fuzz-build.log" idle build_fuzz_targets
ctest --test-dir "$build/release" --output-on-failure --parallel "$jobs" --timeout 900
finish_behind "$build/tsan-build.log"
ctest --test-dir "$build/tsan" -R '^(TunerRing|ChannelEngineRace|ConsoleMidiRace|FaceplateRace|BlockPictureRace|DemoLoopRace|InstrumentRace|InputPickerRace|QuorWorldRace|WorldFramesRace)\.|^LiveSpectrum\.theTapWriter|^AmpScopeFeed\.theAudioThread' \
    --output-on-failure --parallel "$jobs"

finish_behind "$build/fuzz-build.log"
ctest --test-dir "$build/fuzz" -L fuzz --output-on-failure --parallel "$jobs" --no-tests=ignore
