#!/usr/bin/env bash
# The waterfall in the real receiver, in a window under Xvfb with a private PulseAudio: a
# carrier 9375 Hz up (column 612 of 1024 at 96 kHz), keyed one second on and one off,
# shows as stripes at its column, 20 lines apart at 10 lines a second; the key W switches
# the waterfall on and the panel's "Waterfall" switch off, tolvan.conf keeping each; a new
# centre frequency moves the rows made before it, so the carrier's old stripes lie 50
# columns left of its new ones.
#   waterfall_window_test.sh TOLVAN CARRIER ARTIFACTS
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
# Grey colours (a keyed-up line near white), a line per 100 ms; no rig-control port taken.
printf 'rig_server = off\nwaterfall_colours = grey\nwaterfall_line_ms = 100\n' >tolvan.conf

feeder=""
trap '[[ -n "$feeder" ]] && kill $feeder 2>/dev/null; x_session_cleanup' EXIT
click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }
shot() {
    sleep "$2"
    import -window "$wid" "$tmp/$1.png" 2>/dev/null || fail "screenshot failed"
    cp "$tmp/$1.png" "$artifacts/waterfall_$1.png"
}
waterfall_top=141
rows=140
# The waterfall's rows at columns $2..$3 of shot $1, top to bottom: 1 where a pixel there is
# a light grey (a keyed-up line), else 0.
lit_rows() {
    convert "$tmp/$1.png" -crop "$(($3 - $2 + 1))x${rows}+$2+${waterfall_top}" +repage -depth 8 txt:- |
        sed -n 's/^[0-9]*,\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
        awk -v rows="$rows" '{
            y = $1; r = $2; g = $3; b = $4
            if (r > 128 && r - g < 8 && g - r < 8 && g - b < 8 && b - g < 8) lit[y] = 1
        } END { for (y = 0; y < rows; ++y) printf "%d", (y in lit) ? 1 : 0; print "" }'
}
# The starts of the lit runs in a row string, and the runs' lengths.
runs() {
    awk -v s="$1" 'BEGIN {
        n = length(s); start = -1
        for (i = 1; i <= n + 1; ++i) {
            c = i <= n ? substr(s, i, 1) : "0"
            if (c == "1" && start < 0) start = i
            if (c != "1" && start >= 0) { printf "%d:%d ", start - 1, i - start; start = -1 }
        }
        print ""
    }'
}
# Lit runs that start and end inside the picture: 9 to 12 lines long, their starts 18 to 22
# lines apart (one second on and one off at 10 lines a second), at least $3 of them.
expect_stripes() {  # $1 name, $2 rows string, $3 how many
    local list start len prev="" count=0 n=${#2}
    list="$(runs "$2")"
    echo "$1: runs (start:length) $list"
    for run in $list; do
        start="${run%%:*}"
        len="${run##*:}"
        # Cut by the picture's edges (the tuning slider covers its last line).
        ((start == 0 || start + len >= n - 2)) && continue
        ((len >= 9 && len <= 12)) || fail "$1: a stripe $len lines long: $list"
        if [[ -n "$prev" ]]; then
            ((start - prev >= 18 && start - prev <= 22)) || fail "$1: stripes $((start - prev)) lines apart: $list"
        fi
        prev="$start"
        count=$((count + 1))
    done
    ((count >= $3)) || fail "$1: $count whole stripes, not $3: $list"
}

"$tolvan" -noerrormsgboxes >>"$tmp/tolvan.log" 2>&1 &
app_pid=$!
wid="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tolvan 1\.1$' | head -1)"
[[ -n "$wid" ]] || fail "no window: $(grep -v ALSA "$tmp/tolvan.log" | tail -5)"
"$carrier" 9375 120 2 perfect | pacat -d tolvan_iq --raw --format=float32le --rate=96000 --channels=2 &
feeder=$!
click 940 456  # Start
shot off 3
[[ "$(lit_rows off 560 620)" != *1* ]] || fail "a waterfall before it was switched on"

# The centre frequency at 7 MHz before the waterfall starts.
set_centre() {  # $1 Hz, through the "Freq. adjust" dialog's edit box
    click 60 368  # Freq. adjust
    click 227 77  # the centre frequency
    xdotool key --window "$wid" End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
        BackSpace BackSpace BackSpace BackSpace BackSpace
    xdotool type --window "$wid" "$1"
    xdotool key --window "$wid" Return
    click 60 368  # adjust end
}
set_centre 7000000
sleep 0.5
xdotool key --window "$wid" w
shot on 16
grep -q '^waterfall = on$' tolvan.conf || fail "the switch is not kept: $(cat tolvan.conf)"
at_carrier="$(lit_rows on 611 612)"
expect_stripes on "$at_carrier" 5
left="$(lit_rows on 560 606)"
right="$(lit_rows on 618 700)"
[[ "$left$right" != *1* ]] ||
    fail "lit lines away from the carrier's column: left $(runs "$left"), right $(runs "$right")"

# A new centre frequency: the oscillator 4688 Hz (50 columns) up. The carrier's offset from
# it stays, so new lines have it at column 612 and the rows made before move 50 left.
set_centre 7004688
shot moved 4
new="$(lit_rows moved 611 612)"
old="$(lit_rows moved 561 562)"
echo "moved: new rows ${new:0:40}, old rows ${old:40}"
[[ "${new:0:40}" == *1* ]] || fail "no new lines at the carrier's column"
[[ "${new:45}" != *1* ]] || fail "the rows before the move stayed where they were"
expect_stripes moved "${old:45}" 3

click 770 444  # the "Waterfall" switch: off
shot off_again 2
grep -q '^waterfall = off$' tolvan.conf || fail "switching off is not kept: $(cat tolvan.conf)"
[[ "$(lit_rows off_again 560 620)" != *1* ]] || fail "the waterfall stayed after its switch"
click 940 456  # Quit
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Quit did not end the receiver"
app_pid=""
echo "PASS"
