#!/usr/bin/env bash
# windres.sh ARG... SOURCE OBJECT: MinGW-w64's resource compiler
# (i686-w64-mingw32-windres) with ARG..., SOURCE and OBJECT as CMake gives
# them (-O coff, the -D and -I options, the .rc file and the object to
# write), but with every folder of an -I option and the folder of SOURCE
# handed to it through symbolic links whose paths hold only plain
# characters. windres runs its preprocessor through a command line for the
# shell, on which it escapes only spaces and parentheses in the -I folders
# and puts SOURCE in double quotes: an apostrophe there ends the command
# in a syntax error, and a quote, "`" or "\" would too. The links live in
# a folder of this script's own, removed on the way out. OBJECT windres
# opens itself, so it may be any path.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/build.sh"
windres=i686-w64-mingw32-windres
[ $# -ge 2 ] || { echo "usage: windres.sh [ARG...] SOURCE OBJECT" >&2; exit 2; }
args=("${@:1:$#-2}")
source=${*:$#-1:1}
object=${*:$#:1}

links=$(mktemp -d "$(kv_plain_tmp)/keyvane-rc.XXXXXX")
trap 'rm -rf "$links"' EXIT
# link FOLDER: sets linked to the plain path of a new link to FOLDER (one
# that does not exist, too: windres passes over such an -I).
count=0
link() {
    count=$((count + 1))
    linked=$links/$count
    case $1 in
        /*) ln -sT "$1" "$linked" ;;
        *) ln -sT "$PWD/$1" "$linked" ;;
    esac
}

plain=()
i=0
while [ $i -lt ${#args[@]} ]; do
    a=${args[$i]}
    case $a in
        -I | --include-dir)
            [ $((i + 1)) -lt ${#args[@]} ] || { echo "windres.sh: $a without a folder" >&2; exit 2; }
            i=$((i + 1))
            link "${args[$i]}"
            plain+=("$a" "$linked")
            ;;
        --include-dir=*) link "${a#*=}" && plain+=("--include-dir=$linked") ;;
        -I?*) link "${a#-I}" && plain+=("-I$linked") ;;
        *) plain+=("$a") ;;
    esac
    i=$((i + 1))
done
# The source keeps its own name in a link to its folder, so that an
# #include "..." beside it is found there as before.
name=$(basename "$source")
[[ $name =~ ^[A-Za-z0-9_.+-]+$ ]] ||
    { echo "windres.sh: $source: a resource script's own name must be of plain characters" >&2; exit 2; }
link "$(dirname "$source")"
"$windres" "${plain[@]}" "$linked/$name" "$object"
