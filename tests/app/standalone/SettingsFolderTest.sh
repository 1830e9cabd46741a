#!/usr/bin/env bash
# A console edition's application on the test's virtual screen over a settings folder that cannot
# take a write: mounted read-only, and full (a small memory file system filled up), in a mount
# namespace of the test's own, which stops the superuser too. Its first start stores the stereo
# step in its settings file, which fails: it must say so once on standard error, naming the file
# and why, and once in its window ("Settings not saved"); interrupted, it exits with status 0 and
# leaves the old settings file whole. Skipped (77) where the test may not make a mount namespace.
set -uo pipefail

app=$1
art=$2
name=$(basename "$app")
if [ -z "${KESTRUNE_OWN_MOUNTS:-}" ]; then
    unshare -m true 2>/dev/null || { echo "$name: no mount namespace to be had here; skipped"; exit 77; }
    exec unshare -m env KESTRUNE_OWN_MOUNTS=1 "$0" "$@"
fi

source "$(dirname "$0")/AppSession.sh"
whenEnding()
{
    [ -z "${XDG_DATA_HOME:-}" ] || umount "$XDG_DATA_HOME" 2>/dev/null
}
fail()
{
    echo "$name: $*" >&2
    [ -f "$work/output" ] && cat "$work/output" >&2
    exit 1
}

# A window of the application with the title, once it shows; empty when it does not within 60 s.
windowTitled()
{
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || fail "ended while waiting for its window \"$1\""
        if xwininfo -root -tree 2>/dev/null | grep -q "\"$1\":"; then
            echo shown
            return
        fi
        sleep 0.1
    done
}

ownHome "$work"
export QUOR_ART_DIR="$art/QuorvaleBass" FATHOMEL_ART_DIR="$art/MarluneBass" CINDRAL_ART_DIR="$art/CindralBass"
settings="$XDG_DATA_HOME/$name.settings"

for folder in read-only full; do
    mount -t tmpfs -o size=200k tmpfs "$XDG_DATA_HOME" || fail "could not mount the settings folder"
    # A settings file from before, without the stereo step, which the start stores.
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="windowX" val="120"/>\n  <VALUE name="windowY" val="90"/>\n</PROPERTIES>\n' >"$settings"
    cp "$settings" "$work/before"
    if [ "$folder" = read-only ]; then
        mount -o remount,ro "$XDG_DATA_HOME" || fail "could not make the settings folder read-only"
        reason="Read-only file system"
    else
        dd if=/dev/zero of="$XDG_DATA_HOME/filler" bs=4096 2>/dev/null
        reason="No space left on device"
    fi

    "$app" >"$work/output" 2>&1 &
    pid=$!
    [ -n "$(windowTitled "$name")" ] || fail "showed no window within 60 s ($folder folder)"
    [ -n "$(windowTitled "Settings not saved")" ] || fail "said nothing in its window within 60 s ($folder folder)"
    endBy INT 10
    status=$?
    [ "$status" -ne 124 ] || fail "still running 10 s after the interrupt ($folder folder)"
    [ "$status" -eq 0 ] || fail "exit status $status ($folder folder)"

    said=$(grep -c "could not write" "$work/output")
    [ "$said" -eq 1 ] || fail "said $said times on standard error that it could not write ($folder folder)"
    grep -qxF "$name: could not write the settings file \"$settings\" ($reason); what changed holds only until the program ends" "$work/output" \
        || fail "did not name the file and why on standard error ($folder folder)"
    cmp -s "$settings" "$work/before" || fail "the old settings file was not left whole ($folder folder)"
    umount "$XDG_DATA_HOME" || fail "could not unmount the settings folder"
done
echo "$name: a read-only and a full settings folder are each said once on standard error and in its window, the old file left whole"
