#!/usr/bin/env bash
# The run command's choices, without building anything: the script runs in a copy of its folder
# where the setup, cmake and the programs it starts are stand-ins that say what they were asked.
# A bad argument prints the usage and exits 2; without a display the smoke check runs after the
# exact notice; with one, the chosen edition's application starts (edition A by default). The
# factory install's list of files is shown only when the install fails, and then nothing starts.
set -uo pipefail

source_script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail()
{
    echo "run-product: $*" >&2
    exit 1
}

mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_script" "$work/tree/scripts/run-product.sh"
printf '#!/usr/bin/env bash\necho setup\n' >"$work/tree/scripts/setup.sh"
# cmake: a configure makes the build folder and the stand-in programs; a build says its targets.
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
if [ "$1" = "-S" ]; then
    release=$4
    mkdir -p "$release/app/smoke" "$release/standalone"
    printf '#!/usr/bin/env bash\necho "smoke check $*"\n' >"$release/app/smoke/kestrune_smoke_check"
    for name in KestruneBass QuorvaleBass MarluneBass CindralBass; do
        printf '#!/usr/bin/env bash\necho "started %s"\n' "$name" >"$release/standalone/$name"
    done
    chmod +x "$release/app/smoke/kestrune_smoke_check" "$release"/standalone/*
elif [ "$1" = "--build" ]; then
    echo "built ${*:6}"
elif [ "$1" = "--install" ]; then
    echo '-- Install configuration: "Release"'
    echo "-- Up-to-date: $6/share/Vashtrel/Factory/sets/KestruneBass.txt"
    if [ -n "${STUB_INSTALL_FAILS:-}" ]; then
        echo "CMake Error at cmake_install.cmake:41 (file): file INSTALL cannot copy file" >&2
        exit 1
    fi
fi
STUB
chmod +x "$work/tree/scripts/setup.sh" "$work/bin/cmake"

run()
{
    env PATH="$work/bin:$PATH" KESTRUNE_BUILD_DIR="$work/build" "$@" "$work/tree/scripts/run-product.sh" "${run_args[@]}"
}

for bad in e "a b" "--help"; do
    read -r -a run_args <<<"$bad"
    output=$(run env 2>&1)
    status=$?
    [ "$status" -eq 2 ] || fail "'$bad' gave status $status, not 2"
    grep -q '^usage: scripts/run-product.sh \[a|b|c|d\]' <<<"$output" || fail "'$bad' printed no usage: $output"
    grep -q setup <<<"$output" && fail "'$bad' went on to set up"
done

run_args=(c)
output=$(run env -u DISPLAY 2>&1) || fail "without a display: status $?"
grep -qx "no display: running the headless smoke check; use xvfb-run or set DISPLAY to start the application" <<<"$output" \
    || fail "without a display the notice is missing: $output"
grep -q "^smoke check $work/build/release/first-run\$" <<<"$output" || fail "without a display the smoke check did not run: $output"
grep -q "started" <<<"$output" && fail "without a display an application started"

run_args=()
output=$(run env DISPLAY=:999 2>&1) || fail "edition A: status $?"
grep -qx "started KestruneBass" <<<"$output" || fail "no argument did not start edition A: $output"
grep -q "built standalone_a factory_folder" <<<"$output" || fail "edition A's application was not built: $output"

run_args=(d)
output=$(run env DISPLAY=:999 2>&1) || fail "edition D: status $?"
grep -qx "started CindralBass" <<<"$output" || fail "d did not start edition D: $output"
grep -q -- "^-- " <<<"$output" && fail "the factory install's report was shown: $output"

output=$(run env DISPLAY=:999 STUB_INSTALL_FAILS=1 2>&1) && fail "a failed install gave status 0"
grep -q "^CMake Error" <<<"$output" || fail "a failed install's error was not shown: $output"
grep -q -- "^-- Up-to-date" <<<"$output" || fail "a failed install's report was not shown: $output"
grep -q "started" <<<"$output" && fail "an application started after a failed install"
echo "run-product: usage, the headless smoke check, each edition's start as asked and a quiet install"
