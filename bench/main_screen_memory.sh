#!/usr/bin/env bash
# The resident memory of ballorum at the main screen after logging in to a
# full names file (32,767 accounts), and what the log-in walk added to it.
# Writes the file with bench_names_walk, starts ballorum in a private tmux
# server, logs in as account 0 and reads VmRSS and VmHWM from /proc.
#
#   bench/main_screen_memory.sh [ballorum [bench_names_walk]]
#       (default: build/release/shell/ballorum, build/release/bench/bench_names_walk)
set -euo pipefail

bin=${1:-build/release/shell/ballorum}
writer=${2:-build/release/bench/bench_names_walk}
[[ -x $bin ]] || { echo "no ballorum at $bin (build it first: cmake --build --preset release)" >&2; exit 2; }
[[ -x $writer ]] || { echo "no bench_names_walk at $writer" >&2; exit 2; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }

data=$(mktemp -d "${TMPDIR:-/tmp}/ballorum-memory-XXXXXX")
socket="ballorum-memory-$$"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$data"
}
trap cleanup EXIT

"$writer" --write-names-file "$data/bl_names.dat"

tmux -L "$socket" -f /dev/null new-session -d -s memory -x 80 -y 25 \
    -e BALLORUM="$data" -e TERM=xterm-256color "exec '$(realpath "$bin")'"

screen() { tmux -L "$socket" capture-pane -p -t memory; }
keys() { tmux -L "$socket" send-keys -t memory "$@"; }
# Polls the screen for a text, for at most twenty seconds.
wait_for() {
    local deadline=$((SECONDS + 20))
    until screen | grep -qF -- "$1"; do
        ((SECONDS < deadline)) || { echo "timed out waiting for: $1" >&2; screen >&2; exit 1; }
        sleep 0.05
    done
}

pid=$(tmux -L "$socket" display-message -p -t memory '#{pane_pid}')
kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$pid/status"; }

wait_for "TALVOX Log In"
before=$(kib VmRSS)
keys -l "Ann Able"; keys Enter
wait_for "Please enter your password:"; keys -l "pw"; keys Enter
wait_for "# Voters     : 32767"
sleep 0.2
echo "at the log-in dialog:  VmRSS $before KiB"
echo "at the main screen:    VmRSS $(kib VmRSS) KiB, VmHWM $(kib VmHWM) KiB (32,767 accounts)"
# The resident kibibytes of each kind of mapping: the program itself, each
# shared library, the heap and the other anonymous memory (stacks included).
awk -v bin="$(realpath "$bin")" '
    /^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anonymous]"
                              if (name == bin) name = "the program"
                              else if (name ~ /\.so/) { sub(/.*\//, "", name); libs[name] = 1 }
                              next }
    $1 == "Rss:" { rss[name] += $2; if (name in libs) shared += $2 }
    END { for (n in rss) printf "  %-28s %6d KiB\n", n, rss[n]
          printf "  %-28s %6d KiB\n", "shared libraries together", shared }' \
    "/proc/$pid/smaps" | sort -k1,1
