#!/usr/bin/env bash
# Keeps the list of Wine's differences (docs/windows.md) in step with the tests:
# every test that goes its own way under Wine (KNOWN_WINE_DIFFERENCE,
# LeftOutUnderWine or RunningUnderWine in its body) must be named there as
# `Suite.Name` (a parameterised one also as `Prefix/Suite.Name`), and every test
# named there must exist. The reasons themselves stay at the assertions. A
# helper outside the tests may ask RunningUnderWine (a longer wait, say); the two
# macros belong in a test's body, where the test can be named. Prints each
# mismatch and exits non-zero on any.
# Usage: scripts/check-wine-differences.sh [ROOT]   (default: the project's root)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

list=docs/windows.md
mapfile -t sources < <(find tests \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/support/*' | sort)

# One line per test: "file:line Suite.Name" for its TEST header, "file:line
# Suite.Name!" for each use of a Wine switch in its body, "file:line -!" for a
# macro outside any test. String and character literals and line comments are cut
# out first, so that neither a brace nor a name in them counts; the braces of a
# namespace do not make a test's header nested.
scan() {
    awk '
        FNR == 1 { depth = 0; outer = 0; test = "" }
        {
            line = $0
            gsub(/\\./, "", line)
            gsub(/"[^"]*"/, "\"\"", line)
            gsub(/'\''[^'\'']*'\''/, "0", line)
            sub(/\/\/.*/, "", line)
            if (depth == outer && line ~ /^(inline )?namespace[ A-Za-z0-9_:]*\{/) {
                outer++
                depth++
                next
            }
            if (depth == outer && match(line, /^(TYPED_)?TEST(_F|_P)?\([ ]*[A-Za-z0-9_]+[ ]*,[ ]*[A-Za-z0-9_]+[ ]*\)/)) {
                header = substr(line, RSTART, RLENGTH)
                sub(/^[A-Z_]+\([ ]*/, "", header)
                sub(/[ ]*\)$/, "", header)
                split(header, part, /[ ]*,[ ]*/)
                test = part[1] "." part[2]
                print FILENAME ":" FNR, test
            }
            if (test != "" && line ~ /KNOWN_WINE_DIFFERENCE|LeftOutUnderWine|RunningUnderWine/)
                print FILENAME ":" FNR, test "!"
            else if (test == "" && line ~ /KNOWN_WINE_DIFFERENCE\(|LeftOutUnderWine\(/)
                print FILENAME ":" FNR, "-!"
            depth += gsub(/\{/, "{", line) - gsub(/\}/, "}", line)
            if (depth < outer) outer = depth < 0 ? 0 : depth
            if (depth <= outer) { depth = outer; test = "" }
        }' "${sources[@]}"
}

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

declare -A tests=()
declare -A departing=()
while read -r place name; do
    case "$name" in
        -!) fail "$place: a Wine difference marked outside a test body, where no test can be named for it" ;;
        *!) departing[${name%!}]=$place ;;
        *) tests[$name]=$place ;;
    esac
done < <(scan)

# The tests the list names: a whole `code span` of the form [Prefix/]Suite.Name.
declare -A named=()
# shellcheck disable=SC2016  # the backquotes are Markdown's, not the shell's
while read -r name; do
    named[${name#*/}]=1
done < <(grep -o '`[A-Za-z0-9_]*/\?[A-Z][A-Za-z0-9_]*\.[A-Z][A-Za-z0-9_]*`' "$list" | tr -d '`')

for name in "${!departing[@]}"; do
    [[ -n ${named[$name]:-} ]] ||
        fail "${departing[$name]}: $name goes its own way under Wine but $list does not name it"
done
for name in "${!named[@]}"; do
    [[ -n ${tests[$name]:-} ]] || fail "$list: names $name, which is no test under tests/"
done

if ((failures > 0)); then
    echo "check-wine-differences: $failures mismatch(es) between the tests and $list" >&2
    exit 1
fi
echo "check-wine-differences: the ${#departing[@]} tests that differ under Wine are all in $list"
