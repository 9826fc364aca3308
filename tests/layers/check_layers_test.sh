#!/usr/bin/env bash
# The layer check itself: a tree that keeps the order passes; each kind of wrong include, and a
# folder missing from the order, fails with a line naming the file.
set -uo pipefail
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

printf 'lib/util\nlib/app\ngui/shell\ncli\n' > "$tree/layers.txt"
mkdir -p "$tree/lib/util" "$tree/lib/app" "$tree/gui/shell" "$tree/cli"
printf '#include "util/a.h"\n#include <vector>\n' > "$tree/lib/app/b.h"
printf '#include "app/b.h"\n#include "local.h"\n' > "$tree/gui/shell/w.cpp"
printf '#include "gui/shell/w.h"\n' > "$tree/cli/main.cpp"
: > "$tree/lib/util/a.h"

failures=0
expect() { # expect pass|fail "what" [text the report must hold]
  out=$("$check" "$tree" 2>&1); rc=$?
  if [ "$1" = pass ] && [ $rc -ne 0 ]; then echo "FAIL: $2 was refused: $out"; failures=$((failures + 1)); fi
  if [ "$1" = fail ] && { [ $rc -eq 0 ] || ! grep -qF "$3" <<<"$out"; }; then
    echo "FAIL: $2 not reported (rc $rc): $out"; failures=$((failures + 1))
  fi
}

expect pass "a tree that keeps the order"

printf '#include "app/b.h"\n' > "$tree/lib/util/a.h"
expect fail "a core layer including a higher core layer" 'lib/util/a.h:1: lib/util includes "app/b.h"'
: > "$tree/lib/util/a.h"

printf '#include "gui/shell/w.h"\n' > "$tree/lib/app/c.cpp"
expect fail "the core including the GUI" 'lib/app/c.cpp:1'
rm "$tree/lib/app/c.cpp"

printf '#include "cli/args.h"\n' > "$tree/gui/shell/x.cpp"
expect fail "the GUI including the command-line tool" 'gui/shell/x.cpp:1'
rm "$tree/gui/shell/x.cpp"

mkdir "$tree/lib/extra" && : > "$tree/lib/extra/e.h"
expect fail "a folder missing from the order" 'the layer lib/extra is not in'
rm -r "$tree/lib/extra"

printf '#include "nowhere/n.h"\n' > "$tree/lib/app/d.cpp"
expect fail "an include of an unknown layer" 'which is not in the layer order'
rm "$tree/lib/app/d.cpp"

expect pass "the tree put back"
exit $((failures > 0))
