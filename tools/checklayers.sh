#!/usr/bin/env bash
# Checks every '#include "folder/..."' of the sources under ROOT against the layer table
# TABLE (tools/layers.txt), and that the includes between folders make no circle.
# Prints each offending include and exits 1; exits 0 when all is well.
set -euo pipefail

table=${1:?usage: checklayers.sh TABLE ROOT}
root=${2:?usage: checklayers.sh TABLE ROOT}

declare -A allowed
folders=()
while IFS= read -r line; do
    line=${line%%#*}
    [[ $line == *:* ]] || continue
    folder=${line%%:*}
    allowed[$folder]=${line#*:}
    folders+=("$folder")
done <"$table"

# The table folder a path lies in, the longest that fits; empty for none.
folderof() {
    local path=$1 best="" f
    for f in "${folders[@]}"; do
        if [[ $path == "$f"/* && ${#f} -gt ${#best} ]]; then best=$f; fi
    done
    printf '%s' "$best"
}

# Whether a file of folder may include path.
mayinclude() {
    local folder=$1 path=$2 entry
    [[ $path == "$folder"/* ]] && return 0
    for entry in ${allowed[$folder]}; do
        [[ $entry == "*" || $path == "$entry" || $path == "$entry"/* ]] && return 0
    done
    return 1
}

bad=0
edges=""
cd "$root"
while IFS= read -r file; do
    file=${file#./}
    from=$(folderof "$file")
    [[ -n $from ]] || continue
    while IFS= read -r hit; do
        lineno=${hit%%:*}
        path=${hit#*\"}
        path=${path%%\"*}
        to=$(folderof "$path")
        [[ -n $to ]] || continue
        if ! mayinclude "$from" "$path"; then
            echo "$file:$lineno: $from may not include $path"
            bad=1
        fi
        [[ $to != "$from" ]] && edges+="$from $to"$'\n'
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$file" || true)
done < <(find . -type f \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' | sort)

# A circle between folders, whatever the table says.
if [[ -n $edges ]] && ! loop=$(printf '%s' "$edges" | sort -u | tsort 2>&1 >/dev/null); then
    echo "the includes between folders make a circle:"
    echo "$loop"
    bad=1
fi
exit $bad
