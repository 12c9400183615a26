#!/usr/bin/env bash
# Two workstations vote together, each through its own path to one data
# directory (on a network share, each through its own client): Ann opens
# the first account on A, Bob his own on B; Ann creates an issue in a new
# category, refereed by herself, and invites Bob; Bob votes for it on B
# while Ann's window shows the issue, which shows his vote at once; Ann
# reads the tally and settles the issue on A. Each program runs
# in a private tmux server, as a user at a terminal would see it.
#
#   tests/e2e/shared_vote.sh BALLORUM_BINARY BLCHECK_BINARY DIR_A DIR_B
#
# Exits 0 when every screen came as expected and the files are sound.
set -uo pipefail
[[ $# -eq 4 ]] || { echo "usage: $0 BALLORUM BLCHECK DIR_A DIR_B" >&2; exit 2; }
ballorum=$1 blcheck=$2 dir_a=$3 dir_b=$4
servers=("bl-vote-$$-a" "bl-vote-$$-b")
trap 'for s in "${servers[@]}"; do tmux -L "$s" kill-server 2>/dev/null; done' EXIT

start() { # start SERVER DIR, past a start-up warning about the share
  tmux -L "$1" new-session -d -x 80 -y 25 \
    "BALLORUM='$2' TERM=xterm-256color COMSPEC=/bin/sh exec '$ballorum'"
  within started "$1" || fail "$1" "started"
  if hides "$1" "TALVOX Log In"; then
    echo "shared_vote: $1 warns at start-up:"
    screen_of "$1" | grep -o '║ .* ║' | sed 's/^/  | /'
    keys "$1" Enter
  fi
}
started() { shows "$1" "TALVOX Log In" || shows "$1" "Warning"; }
screen_of() { tmux -L "$1" capture-pane -p 2>/dev/null; }
keys() { local s=$1; shift; tmux -L "$s" send-keys "$@"; }
text() { tmux -L "$1" send-keys -l "$2"; }
# within COMMAND...: whether COMMAND succeeds within 15 s, tried every 0.1 s.
within() {
  local i
  for ((i = 0; i < 150; ++i)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
shows() { screen_of "$1" | grep -qF -- "$2"; }
hides() { ! shows "$@"; }
# fail SERVER WHAT: says what SERVER never did, shows its screen and ends.
fail() {
  echo "shared_vote: $1 never $2; its screen:"
  screen_of "$1" | sed 's/^/  | /'
  exit 1
}
# wait_for SERVER TEXT, wait_gone SERVER TEXT: until the screen shows TEXT,
# or no longer does.
wait_for() { within shows "$1" "$2" || fail "$1" "showed \"$2\""; }
wait_gone() { within hides "$1" "$2" || fail "$1" "stopped showing \"$2\""; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
larger_than() { (($(size_of "$1") > $2)); }
a=${servers[0]} b=${servers[1]}

log_in() { # log_in SERVER NAME PASSWORD (an existing account)
  keys "$1" F10 Enter Enter
  wait_for "$1" "TALVOX Log In"
  text "$1" "$2"; keys "$1" Enter
  wait_for "$1" "Please enter your password"
  text "$1" "$3"; keys "$1" Enter
  wait_for "$1" "$2"
}

echo "shared_vote: Ann opens the first account on A"
start "$a" "$dir_a"
wait_for "$a" "TALVOX Log In"
text "$a" "Ann Able"; keys "$a" Enter
wait_for "$a" "Yours will be the first account"
keys "$a" Enter
wait_for "$a" "Please enter a password:"
text "$a" "secret"; keys "$a" Enter
wait_for "$a" "RE-ENTER TO CONFIRM"
text "$a" "secret"; keys "$a" Enter
wait_for "$a" "# Voters     : 1"

echo "shared_vote: Bob opens his account on B"
start "$b" "$dir_b"
wait_for "$b" "TALVOX Log In"
text "$b" "Bob Brown"; keys "$b" Enter
wait_for "$b" "Shall we open an account in your name?"
keys "$b" Enter
wait_for "$b" "Please enter a password:"
text "$b" "hunter2"; keys "$b" Enter
wait_for "$b" "RE-ENTER TO CONFIRM"
text "$b" "hunter2"; keys "$b" Enter
wait_for "$b" "# Voters     : 2"

echo "shared_vote: Ann logs in again on A, creates an issue and invites Bob"
log_in "$a" "Ann Able" "secret"
wait_for "$a" "# Voters     : 2"
keys "$a" F6
wait_for "$a" "Select Category"
keys "$a" Enter
wait_for "$a" "Please enter a name for the new category:"
text "$a" "Roads"; keys "$a" Enter
wait_for "$a" "Create an Issue"
text "$a" "Fix the bridge?"
keys "$a" Tab Tab Tab
text "$a" "$(date +%Y/%m/%d-%H)"; keys "$a" Tab
text "$a" "$(date -d '+3 hour' +%Y/%m/%d-%H)"; keys "$a" Enter
wait_for "$a" "Select a Referee"
keys "$a" Enter # Ann, the only referee
wait_for "$a" "Display an Issue"
keys "$a" Enter # the preview's Next
wait_for "$a" "Send invitations to:"
notes=$(size_of "$dir_a/bl_note.dat")
keys "$a" End Enter # Bob, the last of the two
# Inviting him ends with his note: the dialog is offered again after it.
within larger_than "$dir_a/bl_note.dat" "$notes" || fail "$a" "wrote Bob's invitation note"
keys "$a" Escape
wait_for "$a" "# Issues     : 1"

echo "shared_vote: Ann keeps the issue open on A"
keys "$a" F2
wait_for "$a" "Select Category"
keys "$a" Enter # all categories
wait_for "$a" "0 ayes have been cast, and 0 nays."

echo "shared_vote: Bob logs in again on B and votes yes"
log_in "$b" "Bob Brown" "hunter2"
wait_for "$b" "# Issues     : 1"
keys "$b" F4
wait_for "$b" "Select Category"
keys "$b" Enter # all categories
wait_for "$b" "Fix the bridge?"
wait_for "$b" "0 ayes have been cast, and 0 nays."
keys "$b" Down Enter # Yes, then Next
wait_for "$b" "No more issues"
keys "$b" Enter

echo "shared_vote: Ann's open window shows Bob's vote"
# The window follows its issue once a second: two seconds, with room for a
# network share under load.
soon() {
  local i
  for ((i = 0; i < 30; ++i)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
soon shows "$a" "1 aye have been cast, and 0 nays." ||
  fail "$a" "showed Bob's vote in the open window within 3 s"
keys "$a" Escape
wait_gone "$a" "Display an Issue"

echo "shared_vote: Ann sees the vote on A, reads the tally and settles"
keys "$a" F5
wait_for "$a" "Select Category"
keys "$a" Enter
wait_for "$a" "1 aye have been cast, and 0 nays."
keys "$a" M-t
wait_for "$a" "Bob Brown"
keys "$a" Enter
wait_gone "$a" "Bob Brown" # the tally's line
keys "$a" Down Enter # Yes, then Next
wait_for "$a" "No more issues"
keys "$a" Enter
wait_for "$a" "# Issues     : 0"

for s in "$a" "$b"; do keys "$s" M-x; done
for dir in "$dir_a" "$dir_b"; do
  report=$("$blcheck" "$dir") || { echo "shared_vote: $report"; exit 1; }
  grep -q "0 active issues, 1 settled" <<<"$report" || { echo "shared_vote: $report"; exit 1; }
  echo "shared_vote: $report"
done
echo "shared_vote: created, invited, voted, tallied and settled"
