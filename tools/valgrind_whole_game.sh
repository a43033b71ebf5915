#!/usr/bin/env bash
# One headless whole game under valgrind: no leak and no invalid access.
#
#   tools/valgrind_whole_game.sh BUILD_DIR
#
# The game runs in the script tests' harness (the never-waiting pacer, keys
# from a script), so the run takes seconds, not minutes.
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
suppressions=$(mktemp)
trap 'rm -f "$suppressions"' EXIT
# GoogleTest prints the bytes of parameter structs when it registers the
# tests, padding included; that is the test framework, not the game.
cat > "$suppressions" <<'SUPP'
{
   gtest-prints-padding-bytes
   Memcheck:Value8
   ...
   fun:*PrintBytesInObjectTo*
}
{
   gtest-prints-padding-bytes-cond
   Memcheck:Cond
   ...
   fun:*PrintBytesInObjectTo*
}
SUPP
SDL_VIDEODRIVER=dummy valgrind --quiet --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect --error-exitcode=1 \
    --suppressions="$suppressions" \
    "$build/tests/game_tests" --gtest_filter='WholeGame.TieGoesToThePlayerWithoutAMethodLine'
echo "valgrind: one whole game, no leak and no invalid access"
