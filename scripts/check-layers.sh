#!/usr/bin/env bash
# Checks the layers of the code (the README's layout table): every `#include "..."`
# of a file may name only its own layer and the layers the table lets it use, and
# text/, web/ and app/ include no toolkit or system-library header and carry no
# platform conditionals. Prints each offending line and exits non-zero on any.
# Usage: scripts/check-layers.sh [ROOT]   (default: the project's root)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The layer of a project path (a file, or what an include names); empty for none.
layer_of() {
    case "$1" in
        platform/text_types.h) echo types ;;
        platform/gui/*) echo gui ;;
        platform/image/*) echo image ;;
        platform/posix/*) echo posix ;;
        platform/windows/*) echo windows ;;
        platform/*) echo platform ;;
        text/* | web/* | gallery/* | app/* | get/* | tools/* | bench/* | fuzz/*) echo "${1%%/*}" ;;
        tests/*/*)
            local rest=${1#tests/}
            echo "tests/${rest%%/*}"
            ;;
        *) echo "" ;;
    esac
}

# What each layer may include besides itself.
declare -A may_use=(
    [types]=""
    [platform]="types"
    [posix]="types platform"
    [windows]="types platform"
    [image]="types platform"
    [gui]="types platform image"
    [text]="types platform"
    [web]="types platform text"
    [gallery]="types platform image text web"
    [app]="types platform gui text web gallery"
    [get]="types platform image text web gallery"
    [tools]="types platform text web"
    [tests/support]="types platform gui"
    [tests/platform]="types platform posix windows tests/support"
    [tests/image]="types platform image tests/support"
    [tests/gui]="types platform gui tests/support"
    [tests/text]="types platform text tests/support"
    [tests/web]="types platform text web tests/support"
    [tests/gallery]="types platform image text web gallery tests/support"
    [tests/app]="types platform gui text web gallery app tools tests/support"
    [tests/get]="types platform gui text web gallery get tools tests/support tests/app"
    [bench]="types platform image text web tests/support"
    [fuzz]="types platform windows image text web gallery app"
)

# The headers of platform/gui/ that are free of the toolkit: the only ones app/
# may include, so that a second toolkit can replace platform/gui/ alone. The
# gallery layers (gallery/, get/) use the image library through its check alone.
toolkit_free_gui="controls.h form_description.h form.h application.h display_check.h"
image_check_header="platform/image/image_check.h"

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

files=$(find platform text web gallery app get tools tests bench fuzz -type f \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.in' \) |
    sort)

for file in $files; do
    [ -f "$file" ] || continue
    own=$(layer_of "$file")
    if [ -z "$own" ] || [ -z "${may_use[$own]+set}" ]; then
        fail "$file: in no layer of the layout table (README)"
        continue
    fi
    while IFS=: read -r line target; do
        [ -n "$line" ] || continue
        used=$(layer_of "$target")
        if [ -z "$used" ] || [ -z "${may_use[$used]+set}" ]; then
            fail "$file:$line: includes \"$target\", which is in no layer"
        elif [ "$used" != "$own" ] && [[ " ${may_use[$own]} " != *" $used "* ]]; then
            fail "$file:$line: $own may not include \"$target\" ($used)"
        elif [ "$own" = app ] && [ "$used" = gui ] &&
            [[ " $toolkit_free_gui " != *" ${target#platform/gui/} "* ]]; then
            fail "$file:$line: app may include only the toolkit-free headers of platform/gui/, not \"$target\""
        elif { [ "$own" = gallery ] || [ "$own" = get ]; } && [ "$used" = image ] &&
            [ "$target" != "$image_check_header" ]; then
            fail "$file:$line: $own may include only $image_check_header of platform/image/, not \"$target\""
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
        sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done

# The layers over the platform reach curl, ICU, the window toolkit and Windows only
# through platform/, and build the same on every system.
for folder in text web gallery app get; do
    while IFS= read -r hit; do
        fail "$hit: a toolkit, system-library or platform-conditional line in $folder/"
    done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.in' \
        -e '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q[A-Za-z]*|curl/|unicode/|httplib|openssl/|X11/|windows\.h|winhttp|wininet|sys/|unistd\.h)' \
        -e '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__linux__|__APPLE__|__unix__|_MSC_VER|__MINGW)' \
        "$folder" || true)
done

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures include(s) against the layers (see the README's layout table)" >&2
    exit 1
fi
echo "check-layers: every include follows the layers"
