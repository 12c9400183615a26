#!/usr/bin/env bash
# What ballorum costs while nobody types: the bytes it writes to its
# terminal per idle second, its wake-ups per second (voluntary context
# switches, from /proc) and its CPU time as a share of one core. Makes a
# demo group with bldemo, starts ballorum in a private tmux server with the
# pane's output copied to a file (tmux pipe-pane), logs in as Dan Member and
# measures three idle periods:
#   main    the main screen;
#   window  "Display an Issue" open on the first open issue (F4);
#   vote    the same window while a second ballorum, Finn Member, votes yes
#           on that issue once: the bytes over the period less the idle
#           bytes of as long a period, which is what the one update cost.
# The clock in the top row changes every second, so an idle second costs
# the bytes of its new time; anything above that is drawn for nothing.
#
#   bench/idle_bytes.sh [ballorum [bldemo]]
#       (default: build/release/shell/ballorum, build/release/tools/bldemo)
#   IDLE_SECONDS=30 bench/idle_bytes.sh    (default: 10)
#   SYSCALLS=1 bench/idle_bytes.sh         also count the system calls of
#                                          an idle main screen and window
#                                          with strace -c (its own period)
set -euo pipefail

bin=${1:-build/release/shell/ballorum}
demo=${2:-build/release/tools/bldemo}
seconds=${IDLE_SECONDS:-10}
[[ -x $bin ]] || { echo "no ballorum at $bin (build it first: cmake --build --preset release)" >&2; exit 2; }
[[ -x $demo ]] || { echo "no bldemo at $demo" >&2; exit 2; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ballorum-bytes-XXXXXX")
data=$work/data
socket="ballorum-bytes-$$"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$demo" "$data" >/dev/null

start() { # start SESSION: a ballorum on the demo group
    tmux -L "$socket" -f /dev/null new-session -d -s "$1" -x 80 -y 25 \
        -e BALLORUM="$data" -e TERM=xterm-256color "exec '$(realpath "$bin")'"
}
screen() { tmux -L "$socket" capture-pane -p -t "$1"; }
keys() { local s=$1; shift; tmux -L "$socket" send-keys -t "$s" "$@"; }
shows() { screen "$1" | grep -qF -- "$2"; }
# Polls a screen for a text, for at most ten seconds.
wait_for() {
    local deadline=$((SECONDS + 10))
    until shows "$1" "$2"; do
        ((SECONDS < deadline)) || { echo "timed out waiting for: $2" >&2; screen "$1" >&2; exit 1; }
        sleep 0.05
    done
}
log_in() { # log_in SESSION NAME PASSWORD
    wait_for "$1" "TALVOX Log In"
    keys "$1" -l "$2"; keys "$1" Enter
    wait_for "$1" "Please enter your password"
    keys "$1" -l "$3"; keys "$1" Enter
    wait_for "$1" "# Issues     :"
}

start watch
log_in watch "Dan Member" dan
pid=$(tmux -L "$socket" display-message -p -t watch '#{pane_pid}')
out=$work/pane.out
: >"$out"
tmux -L "$socket" pipe-pane -t watch "cat >> '$out'"

bytes() { stat -c %s "$out"; }
# CPU time of all the process's threads so far, in nanoseconds.
cpu_ns() { awk '{ s += $1 } END { printf "%d\n", s }' /proc/"$pid"/task/*/schedstat; }
# Voluntary context switches of all its threads: each is a sleep it woke from.
wakes() { awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }' /proc/"$pid"/task/*/status; }
now_ns() { date +%s%N; }

# Whatever is still on its way to the pane settles first.
settle() {
    local size
    sleep 1
    size=$(bytes)
    sleep 0.3
    until [[ $(bytes) == "$size" ]]; do size=$(bytes); sleep 0.3; done
}
# mark: the counters now; report NAME: what they grew by since mark.
mark() { b0=$(bytes); c0=$(cpu_ns); v0=$(wakes); w0=$(now_ns); }
report() {
    awk -v name="$1" -v b="$(($(bytes) - b0))" -v c="$(($(cpu_ns) - c0))" \
        -v v="$(($(wakes) - v0))" -v w="$(($(now_ns) - w0))" 'BEGIN {
        s = w / 1e9
        printf "%-7s %6.1f s  %7.1f bytes/s  %5.2f wake-ups/s  %.4f%% of one core  (%d bytes)\n",
               name, s, b / s, v / s, c * 100 / w, b
    }'
    idle_rate=$(awk -v b="$(($(bytes) - b0))" -v w="$(($(now_ns) - w0))" 'BEGIN { print b * 1e9 / w }')
}
# syscalls NAME: strace -c over an idle period of its own.
syscalls() {
    [[ ${SYSCALLS:-0} == 1 ]] || return 0
    command -v strace >/dev/null || { echo "strace is not installed: no system call count" >&2; return 0; }
    local trace=$work/strace.$1
    timeout -s INT "$seconds" strace -c -f -o "$trace" -p "$pid" 2>/dev/null || true
    echo "system calls of an idle $1 over $seconds s:"
    sed 's/^/  /' "$trace"
}

echo "ballorum $(realpath "$bin"), $seconds idle seconds each; load average $(cut -d' ' -f1-3 /proc/loadavg)"

settle
mark; sleep "$seconds"; report main
syscalls main

keys watch F4
wait_for watch "Select Category"
keys watch Enter
wait_for watch "Display an Issue"
wait_for watch "1 aye have been cast, and 1 nay."
settle
mark; sleep "$seconds"; report window
window_rate=$idle_rate
syscalls window

start vote
log_in vote "Finn Member" finn
keys vote F4
wait_for vote "Select Category"
keys vote Enter
wait_for vote "( ) Yes"
settle
mark
keys vote Down Enter # Yes, then Next: the voter's window moves on
deadline=$((SECONDS + 10))
while shows vote "Renew the lease"; do
    ((SECONDS < deadline)) || { echo "the vote was not taken" >&2; screen vote >&2; exit 1; }
    sleep 0.05
done
deadline=$((SECONDS + 3))
until shows watch "2 ayes have been cast, and 1 nay." || ((SECONDS >= deadline)); do sleep 0.05; done
shown=no; shows watch "2 ayes have been cast, and 1 nay." && shown=yes
sleep 4
report vote
awk -v b="$(($(bytes) - b0))" -v w="$(($(now_ns) - w0))" -v rate="$window_rate" -v shown="$shown" 'BEGIN {
    printf "vote    the one update: %.0f bytes beyond the idle window'\''s (the vote shown: %s)\n",
           b - rate * w / 1e9, shown
}'
