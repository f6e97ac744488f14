#!/usr/bin/env bash
# The real receiver in a window under Xvfb with a private PulseAudio, tuned by Hamlib's own
# client through its rig-control server: the readouts follow what rigctl sets (the same
# settings give the same picture, other settings another), STRENGTH reads the S-meter for a
# carrier of known level, two clients at once, garbage and an overlong line answered or cut
# off while the receiver runs on, the server only on this machine's address, and a second
# receiver whose port is taken says so and runs on without a server.
#   rig_control_window_test.sh TOLVAN RIG_CARRIER ARTIFACTS
set -uo pipefail
tolvan="$1"
carrier="$2"
artifacts="$3"
mkdir -p "$artifacts"
source "$(dirname "$0")/../app/x_session.sh"
command -v rigctl >/dev/null || fail "rigctl missing (libhamlib-utils)"
start_x_session 1280x1024x24

free_port() {  # a TCP port nothing listens on, below the ephemeral ports (32768 and up)
    local p
    while :; do
        p=$((20000 + RANDOM % 12000))
        ss -ltn | grep -q ":$p " || { echo "$p"; return; }
    done
}

port="$(free_port)"
run="$tmp/run"
mkdir -p "$run"
cd "$run"
printf 'rig_server_port = %s\n' "$port" >tolvan.conf
rig() { timeout 20 rigctl -m 2 -r "127.0.0.1:$port" "$@" 2>&1; }

"$tolvan" -noerrormsgboxes >"$tmp/tolvan.log" 2>&1 &
app_pid=$!
wid="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tolvan 1\.1$' | head -1)"
[[ -n "$wid" ]] || fail "no window: $(grep -v ALSA "$tmp/tolvan.log" | tail -5)"
for _ in $(seq 50); do [[ "$(rig v)" == VFOA ]] && break; sleep 0.2; done
[[ "$(rig v)" == VFOA ]] || fail "the server does not answer: $(grep -v ALSA "$tmp/tolvan.log" | tail -5)"

# Only this machine's address listens.
ss -ltn | grep -q "127.0.0.1:$port " || fail "not listening on 127.0.0.1:$port: $(ss -ltn)"
ss -ltn | grep -q "0.0.0.0:$port " && fail "listening beyond this machine without a setting"

# 1. The readouts (mode, bandwidth, frequency) show what rigctl set, before "Start" too.
readouts() {  # the readout corner as pixels, after two frames at least
    sleep 0.6
    import -window "$wid" "$tmp/shot.png" 2>/dev/null || fail "screenshot failed"
    convert "$tmp/shot.png" -crop 330x90+520+0 +repage "$1"
}
center=7056212
a=$((center + 10000))
b=$((center - 20000))
rig F "$a" M USB 2400 >/dev/null
[[ "$(rig m | tr '\n' ' ')" == "USB 2400 " ]] || fail "mode after M USB 2400: $(rig m)"
readouts "$tmp/a1.png"
rig F "$b" M LSB 2700 >/dev/null
[[ "$(rig m | tr '\n' ' ')" == "LSB 2700 " ]] || fail "mode after M LSB 2700: $(rig m)"
readouts "$tmp/b.png"
rig F "$a" M USB 2400 >/dev/null
readouts "$tmp/a2.png"
cp "$tmp/a1.png" "$artifacts/rig_readouts_a.png"
cp "$tmp/b.png" "$artifacts/rig_readouts_b.png"
[[ "$(compare -metric AE "$tmp/a1.png" "$tmp/a2.png" null: 2>&1)" == 0 ]] ||
    fail "the same settings gave another readout picture"
[[ "$(compare -metric AE "$tmp/a1.png" "$tmp/b.png" null: 2>&1)" != 0 ]] ||
    fail "the readouts did not change with frequency and mode"
got="$(rig f)"
((got > a - 12 && got < a + 12)) || fail "f reads $got after F $a"

# 2. STRENGTH: a carrier read by the S-meter as 52 dBuEMF (S9 + 12 dB), 2343.75 Hz below the
# oscillator, heard 1 kHz up in USB.
xdotool mousemove --window "$wid" 940 456 click 1  # Start
"$carrier" 52 60 | pacat -d tolvan_iq --raw --format=float32le --rate=96000 --channels=2 &
feeder=$!
trap 'kill $feeder 2>/dev/null; x_session_cleanup' EXIT
rig F $((center - 2344 - 1000)) M USB 2400 >/dev/null
sleep 3
strength="$(rig l STRENGTH)"
[[ "$strength" =~ ^-?[0-9]+$ ]] || fail "STRENGTH: $strength"
((strength >= 10 && strength <= 14)) || fail "STRENGTH $strength dB, the S-meter reads S9 + 12 dB"

# 3. Two clients at once, each with its own answers.
clients=()
for k in 1 2; do
    (for _ in $(seq 20); do rig f m; done >"$tmp/client$k.txt") &
    clients+=($!)
done
wait "${clients[@]}"
for k in 1 2; do
    [[ "$(sort -u "$tmp/client$k.txt" | wc -l)" == 3 ]] ||
        fail "client $k: $(sort -u "$tmp/client$k.txt" | head -5)"
done

# 4. Garbage is answered; an overlong line ends its connection; the receiver runs on.
exec 5<>"/dev/tcp/127.0.0.1/$port"
printf 'hello\n\\dump_caps_of_everything\n' >&5
read -r -t 5 l1 <&5
read -r -t 5 l2 <&5
[[ "$l1" == "RPRT -1" && "$l2" == "RPRT -1" ]] || fail "garbage answered '$l1' '$l2'"
head -c 100000 /dev/zero | tr '\0' 'x' >&5 2>/dev/null
read -r -t 5 l3 <&5
[[ "$l3" == "RPRT -1" ]] || fail "overlong line answered '$l3'"
read -r -t 5 l4 <&5 && fail "the connection stayed open after an overlong line"
exec 5>&-
kill -0 "$app_pid" || fail "the receiver ended"
[[ "$(rig v)" == VFOA ]] || fail "no answer after the bad client"

# 5. A second receiver finds the port taken: it says so and runs on.
mkdir -p "$tmp/second"
cp tolvan.conf "$tmp/second/"
(cd "$tmp/second" && timeout 60 "$tolvan" -quitafterframe:60 -noerrormsgboxes >"$tmp/second.log" 2>&1)
code=$?
[[ $code -eq 0 ]] || fail "second receiver ended with $code: $(grep -v ALSA "$tmp/second.log" | tail -3)"
grep -q "the rig-control server cannot listen on 127.0.0.1:$port: Address already in use" \
    "$tmp/second.log" || fail "port in use not said: $(grep -v ALSA "$tmp/second.log" | tail -3)"
[[ "$(rig v)" == VFOA ]] || fail "the first server stopped"
# 6. The rig link, set up in the F2 dialog: Hamlib's dummy rig behind rigctld, reached as
# NET rigctl; the local oscillator follows it, also after the rig went away and came back.
rig_port="$(free_port)"
rigd_pid=""
start_rigd() { rigctld -m 1 -T 127.0.0.1 -t "$rig_port" >/dev/null 2>&1 & rigd_pid=$!; sleep 0.5; }
trap 'kill $feeder $rigd_pid 2>/dev/null; x_session_cleanup' EXIT
start_rigd
the_rig() { timeout 20 rigctl -m 2 -r "127.0.0.1:$rig_port" "$@" 2>&1; }
the_rig F 14000000 >/dev/null
xdotool key --window "$wid" F2
sleep 0.5
xdotool mousemove --window "$wid" 420 182 click 1
xdotool key --window "$wid" End BackSpace BackSpace BackSpace
xdotool type --window "$wid" 2
xdotool mousemove --window "$wid" 450 212 click 1
xdotool key --window "$wid" End
xdotool type --window "$wid" "127.0.0.1:$rig_port"
xdotool mousemove --window "$wid" 437 153 click 1  # follow
xdotool mousemove --window "$wid" 355 292 click 1  # Apply
grep -q '^rig_link = follow$' tolvan.conf || fail "the link's role not kept: $(cat tolvan.conf)"
grep -q "^rig_device = 127.0.0.1:$rig_port\$" tolvan.conf || fail "device not kept: $(cat tolvan.conf)"
sleep 0.5
import -window "$wid" "$artifacts/rig_dialog.png" 2>/dev/null
# The tuning stays where it is in the slice: the frequency read moves as the rig does.
follows() {  # follows HZ: the receiver's frequency moves by HZ minus the last within 3 s
    local want="$1" got
    for _ in $(seq 30); do
        got="$(rig f)"
        ((got - last > want - 30 && got - last < want + 30)) && { last="$got"; return 0; }
        sleep 0.1
    done
    fail "the receiver did not follow the rig by $want Hz: $last -> $got"
}
for _ in $(seq 30); do (($(rig f) > 13000000)) && break; sleep 0.1; done
last="$(rig f)"
((last > 13900000 && last < 14100000)) || fail "not on the rig's 14 MHz: $last"
the_rig F 14010000 >/dev/null
follows 10000
kill "$rigd_pid"
wait "$rigd_pid" 2>/dev/null
sleep 1.5
start_rigd
the_rig F 14030000 >/dev/null
sleep 3  # the link tries again every 2 s
follows 20000
xdotool key --window "$wid" F2  # closed again
echo "rig control window test passed"
