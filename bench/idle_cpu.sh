#!/usr/bin/env bash
# How much of one core ballorum uses while it sits idle with its clock
# ticking. Starts it in a private tmux server on a fresh data directory,
# opens the first account, then reads the process's CPU time from /proc
# before and after the idle period (schedstat: nanoseconds; stat as a
# fallback: clock ticks) and prints it as a share of one core.
#
#   bench/idle_cpu.sh [path/to/ballorum]   (default: build/release/shell/ballorum)
#   IDLE_SECONDS=30 bench/idle_cpu.sh      (default: 10)
set -euo pipefail

bin=${1:-build/release/shell/ballorum}
seconds=${IDLE_SECONDS:-10}
[[ -x $bin ]] || { echo "no ballorum at $bin (build it first: cmake --build --preset release)" >&2; exit 2; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }

data=$(mktemp -d "${TMPDIR:-/tmp}/ballorum-idle-XXXXXX")
socket="ballorum-idle-$$"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$data"
}
trap cleanup EXIT

tmux -L "$socket" -f /dev/null new-session -d -s idle -x 80 -y 25 \
    -e BALLORUM="$data" -e TERM=xterm-256color "exec '$(realpath "$bin")'"

screen() { tmux -L "$socket" capture-pane -p -t idle; }
keys() { tmux -L "$socket" send-keys -t idle "$@"; }
# Polls the screen for a text, for at most ten seconds.
wait_for() {
    local deadline=$((SECONDS + 10))
    until screen | grep -qF -- "$1"; do
        ((SECONDS < deadline)) || { echo "timed out waiting for: $1" >&2; screen >&2; exit 1; }
        sleep 0.05
    done
}

wait_for "TALVOX Log In"
keys -l "Idle Tester"; keys Enter
wait_for "Yours will be the first account"; keys Enter
wait_for "Please enter a password:"; keys -l "idle"; keys Enter
wait_for "RE-ENTER TO CONFIRM"; keys -l "idle"; keys Enter
wait_for "# Voters     : 1"

pid=$(tmux -L "$socket" display-message -p -t idle '#{pane_pid}')

# CPU time of the process so far, in nanoseconds.
cpu_ns() {
    if [[ -r /proc/$pid/schedstat ]]; then
        read -r ns _ < "/proc/$pid/schedstat"
        echo "$ns"
    else
        local fields hz
        fields=$(sed 's/.*) //' "/proc/$pid/stat")
        hz=$(getconf CLK_TCK)
        awk -v hz="$hz" '{ printf "%d\n", ($12 + $13) * 1e9 / hz }' <<<"$fields"
    fi
}

# Let the log-in's last redraws settle before measuring.
sleep 1
cpu0=$(cpu_ns); wall0=$(date +%s%N)
sleep "$seconds"
cpu1=$(cpu_ns); wall1=$(date +%s%N)
clock=$(screen | sed -n 2p | cut -c61-79)

awk -v c0="$cpu0" -v c1="$cpu1" -v w0="$wall0" -v w1="$wall1" -v clock="$clock" 'BEGIN {
    pct = (c1 - c0) * 100 / (w1 - w0)
    printf "ballorum idle: %.4f%% of one core over %.1f s (%d us of CPU); clock shows \"%s\"\n",
           pct, (w1 - w0) / 1e9, (c1 - c0) / 1000, clock
    printf "%s (limit 0.2%%)\n", pct < 0.2 ? "within the limit" : "OVER THE LIMIT"
}'
