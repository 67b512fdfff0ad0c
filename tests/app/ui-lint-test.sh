#!/usr/bin/env bash
# The UI lint on its fixtures: ui-lint-test.sh GAME FIXTURES WORKDIR CASE
#   planted  every planted fault is reported and fails the run
#   allowed  the same faults pass once the allow-list names them, and a reasonless entry is refused
#   clean    a clean panel passes with no finding
#   shipped  the shipped templates and scenes: nothing beyond the allow-list
set -uo pipefail
game="$1" fixtures="$2" work="$3" case="$4"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAILED: $*"; echo "--- lint output:"; cat "$work/out"; echo "--- end of the game's log:"; tail -n 15 "$work/log"; exit 1; }
lint() {
  code=0
  "$game" --ui-lint --data-dir "$work/data" "$@" >"$work/out" 2>"$work/log" || code=$?
}
fixture=(--assets-dir "$fixtures" --ui-lint-only)
case "$case" in
  planted)
    lint "${fixture[@]}" LintFixtures/Planted --ui-lint-allow "$fixtures/none-allowed.txt"
    [ "$code" -eq 1 ] || fail "exit $code, expected 1"
    for want in \
        "overlap Canvas/Planted/Card/TitleA & Canvas/Planted/Card/TitleB: overlap" \
        "clip-box Canvas/Planted/Card/Clipped: 1 of 3 lines" \
        "clip-parent Canvas/Planted/Card/Chip/Label: text " \
        "small-target Canvas/Planted/Card/Tiny: hit area 60x60 < 120x120" \
        "small-text Canvas/Planted/Card/FinePrint: size 20 < 32" \
        "contrast Canvas/Planted/Card/Faint: contrast 1.4" \
        "under-banner Canvas/Planted/Card/Footer: 600x100"; do
      grep -qF "FINDING LintFixtures/Planted $want" "$work/out" || fail "missing: $want"
    done
    n=$(grep -c '^FINDING' "$work/out")
    [ "$n" -eq 7 ] || fail "$n findings, expected the 7 planted ones"
    ;;
  allowed)
    lint "${fixture[@]}" LintFixtures/Planted --ui-lint-allow "$fixtures/planted-allowed.txt"
    [ "$code" -eq 0 ] || fail "exit $code with every planted finding allowed"
    [ "$(grep -c '^allowed ' "$work/out")" -eq 7 ] || fail "expected 7 allowed lines"
    lint "${fixture[@]}" LintFixtures/Planted --ui-lint-allow "$fixtures/reasonless.txt"
    [ "$code" -eq 2 ] || fail "exit $code for an allow-list entry without a reason, expected 2"
    grep -q "needs its reason" "$work/log" || fail "no word of the missing reason"
    ;;
  clean)
    lint "${fixture[@]}" LintFixtures/Clean --ui-lint-allow "$fixtures/none-allowed.txt"
    [ "$code" -eq 0 ] || fail "exit $code for the clean panel"
    grep -q "1 templates, 0 scenes, 0 screens played, 0 findings" "$work/out" || fail "expected no finding"
    ;;
  shipped)
    lint
    [ "$code" -eq 0 ] || fail "exit $code: a finding the allow-list (assets/ui-lint-allow.txt) does not name"
    grep -q " 5 scenes, " "$work/out" || fail "not every scene was measured"
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
echo "ok: $case"
