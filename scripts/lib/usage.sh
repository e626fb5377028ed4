# A script's answers to its command line, before anything is installed or
# built.
#   kv_usage_error MESSAGE    e.g. kv_usage_error "unknown option '--bogus'"
#   kv_version                its --version: "demo.sh (Keyvane) 1.03"

# kv_usage_error MESSAGE: the answer to a command line the script does not
# take, as every command-line program gives it: the script's name and what
# was wrong on stderr, then where its usage is, and exit 2.
kv_usage_error() {
    local name=${0##*/}
    printf "%s: %s\nTry '%s --help'.\n" "$name" "$1" "$name" >&2
    exit 2
}

# kv_version: the script's name and the version as Kvan_Version answers
# it, MAJOR.MINOR followed by PATCH of project(Keyvane VERSION ...) in the
# root CMakeLists.txt ("1.03" for 1.0.3.0, as cmake/version.cmake makes
# KV_VERSION_TEXT); exit 0.
kv_version() {
    local root line
    root=$(dirname "${BASH_SOURCE[0]}")/../..
    line=$(grep -m 1 '^project(Keyvane VERSION ' "$root/CMakeLists.txt")
    [[ $line =~ VERSION\ ([0-9]+)\.([0-9]+)\.([0-9]+) ]] ||
        { echo "${0##*/}: no project(Keyvane VERSION x.y.z) in $root/CMakeLists.txt" >&2; exit 1; }
    echo "${0##*/} (Keyvane) ${BASH_REMATCH[1]}.${BASH_REMATCH[2]}${BASH_REMATCH[3]}"
    exit 0
}
