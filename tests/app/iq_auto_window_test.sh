#!/usr/bin/env bash
# The automatic I/Q balance in the real receiver, in a window under Xvfb with a private
# PulseAudio: a mismatched card's carrier 9375 Hz up shows its image 9375 Hz down on the
# spectrum; the I/Q dialog's "auto" switch takes the image away while the carrier stays;
# off, the image is back (the sliders alone, as always); Quit keeps the learned correction
# in tolvan.conf, and the next start shows no image from its first seconds.
#   iq_auto_window_test.sh TOLVAN MISMATCHED_CARRIER ARTIFACTS
set -uo pipefail
tolvan="$1"
carrier="$2"
artifacts="$3"
mkdir -p "$artifacts"
source "$(dirname "$0")/x_session.sh"
start_x_session 1280x1024x24
run="$tmp/run"
mkdir -p "$run"
cd "$run"
# The rig-control server is not what this test is about: no port of its own taken.
printf 'rig_server = off\n' >tolvan.conf

feeder=""
feed() {  # the mismatched card's signal for $1 seconds, into the receiver's input sink
    "$carrier" 9375 "$1" | pacat -d tolvan_iq --raw --format=float32le --rate=96000 --channels=2 &
    feeder=$!
}
trap '[[ -n "$feeder" ]] && kill $feeder 2>/dev/null; x_session_cleanup' EXIT
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
# Pixels of the spectrum trace's colour in the 16 columns around x = $2 (the spectrum spans
# 1024 columns for 96 kHz, the oscillator at x = 512), in screenshot $1.
trace_pixels() {
    convert "$1" -crop "16x180+$(($2 - 8))+100" +repage -fill black +opaque '#8FD0EF' \
        -fill white -opaque '#8FD0EF' -format '%[fx:int(mean*w*h+0.5)]' info:
}
shot() {
    sleep "$2"
    import -window "$wid" "$tmp/$1.png" 2>/dev/null || fail "screenshot failed"
    cp "$tmp/$1.png" "$artifacts/iq_auto_$1.png"
}
start_receiver() {
    "$tolvan" -noerrormsgboxes >>"$tmp/tolvan.log" 2>&1 &
    app_pid=$!
    wid="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tolvan 1\.1$' | head -1)"
    [[ -n "$wid" ]] || fail "no window: $(grep -v ALSA "$tmp/tolvan.log" | tail -5)"
    click 940 456  # Start
}
carrier_x=$((512 + 100))
image_x=$((512 - 100))
expect() {  # $1 shot, $2 "image" or "no image"
    local c i
    c="$(trace_pixels "$tmp/$1.png" $carrier_x)"
    i="$(trace_pixels "$tmp/$1.png" $image_x)"
    echo "$1: carrier $c pixels, image $i pixels"
    ((c >= 60)) || fail "$1: no carrier on the spectrum ($c pixels)"
    if [[ "$2" == image ]]; then
        ((i >= 30)) || fail "$1: the mismatched card's image is not on the spectrum ($i pixels)"
    else
        ((i == 0)) || fail "$1: the image is still on the spectrum ($i pixels)"
    fi
}

start_receiver
feed 120
shot before 4
expect before image
click 950 81   # IQ Adjust
click 970 107  # auto
shot auto 15
expect auto "no image"
grep -q '^iq_auto = on$' tolvan.conf || fail "the switch is not kept: $(cat tolvan.conf)"
click 970 107  # auto off: the sliders alone
shot off 3
expect off image
click 970 107  # on again: what was learned holds
shot on_again 3
expect on_again "no image"
click 940 456  # Quit
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Quit did not end the receiver"
app_pid=""
grep -q '^iq_auto_96000_normal_0 = .* | pulse$' tolvan.conf ||
    fail "the learned correction is not kept: $(cat tolvan.conf)"

# The next start begins corrected.
start_receiver
shot next_start 4
expect next_start "no image"
echo "PASS"
