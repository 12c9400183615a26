#!/usr/bin/env bash
# scripts/check passes on the tree (from any directory) and fails, naming
# file:line, on a misformatted file and on includes that break the layers
# of layers.txt or reach into another folder's internal/ headers.
# The faulty files go into scratch trees that carry the tree's .clang-format,
# layers.txt and store/CMakeLists.txt; a case may bring a table of its own.
set -uo pipefail
source_dir=$1
check=$source_dir/scripts/check
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

out=$(cd / && "$check" 2>&1)
rc=$?
[[ $rc -eq 0 && -z $out ]] || fail "the tree: status $rc, expected 0 and no output:"$'\n'"$out"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# file | its lines (\n between) | expected status | expected in the output
# | the layer table, when not the tree's
cases=(
  'program/fine.cpp|#include "platform/clock.h"\n#include "store/names_file.h"\n#include "tv/view.h"\n#include <string>|0|'
  'notifier/fine.cpp|#include "platform/clock.h"\n#include "store/note_record.h"|0|'
  'tests/fine.cpp|#include "shell/vote_app.h"\n#include "terminal/internal/terminal_keys.h"|0|'
  'terminal/fine.cpp|#include "terminal/internal/terminal_keys.h"\n#include "tv/view.h"|0|'
  'tv/messy.cpp|int  f( ){return 0;}|1|tv/messy.cpp:1: not formatted as .clang-format says; run: clang-format -i tv/messy.cpp'
  'store/up.h|#pragma once\n\n#include "shell/vote_app.h"|1|store/up.h:3: #include "shell/vote_app.h" points up or across the layers: store/ may include only platform/, store/'
  'tv/across.h|#include "store/names_file.h"|1|tv/across.h:1: #include "store/names_file.h" points up or across the layers: tv/ may include only tv/'
  'tv/backend.cpp|#include "terminal/test_screen.h"|1|tv/backend.cpp:1: #include "terminal/test_screen.h" points up or across the layers: tv/ may include only tv/'
  'shell/inside.cpp|#include "terminal/ncurses_screen.h"\n#include "terminal/internal/curses_keys.h"|1|shell/inside.cpp:2: #include "terminal/internal/curses_keys.h" is internal to terminal/'
  'notifier/wide.cpp|#include "store/names_file.h"|1|notifier/wide.cpp:1: #include "store/names_file.h": blalarm links platform/ and the note-file format only'
  'lost/where.cpp|#include "store/names_file.h"|1|lost/where.cpp:1: the folder lost/ has no place in the layers; add it to layers.txt'
  'program/up.cpp|#include "store/names_file.h"|1|program/up.cpp:1: #include "store/names_file.h" points up or across the layers: program/ may include only platform/, program/|platform\nstore platform\nprogram platform'
  'store/fine.cpp|#include "tv/view.h"|0||tv\nplatform\nstore platform tv'
  'store/any.cpp|int f();|2|scripts/check: layers.txt: store builds on program, which is not a layer below it|platform\nstore platform program\nprogram store'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file text want_rc want_out table <<<"$entry"
  tree=$scratch/$(echo "$file" | tr / _)
  mkdir -p "$tree/store" "$tree/$(dirname "$file")"
  cp "$source_dir/.clang-format" "$source_dir/layers.txt" "$tree/"
  cp "$source_dir/store/CMakeLists.txt" "$tree/store/"
  [[ -z $table ]] || printf '%b\n' "$table" >"$tree/layers.txt"
  printf '%b\n' "$text" >"$tree/$file"
  out=$("$check" --root "$tree" "$file" 2>&1)
  rc=$?
  [[ $rc -eq $want_rc ]] || fail "$file: status $rc, expected $want_rc:"$'\n'"$out"
  if [[ -n $want_out ]]; then
    [[ $out == *"$want_out"* ]] || fail "$file: expected \"$want_out\" in:"$'\n'"$out"
  else
    [[ -z $out ]] || fail "$file: expected no output:"$'\n'"$out"
  fi
done

[[ $failures -eq 0 ]] && echo "all passed"
exit $((failures > 0))
