# A script's answers to its command line, before anything is installed or
# built.
#   kv_usage_error MESSAGE    e.g. kv_usage_error "unknown option '--bogus'"
#   kv_version                its --version: "demo.sh (Keyvane) 1.0.3.0"

# kv_usage_error MESSAGE: the answer to a command line the script does not
# take, as every command-line program gives it: the script's name and what
# was wrong on stderr, then where its usage is, and exit 2.
kv_usage_error() {
    local name=${0##*/}
    printf "%s: %s\nTry '%s --help'.\n" "$name" "$1" "$name" >&2
    exit 2
}

# kv_version: the script's name and the project's version, as the root
# CMakeLists.txt declares it; exit 0.
kv_version() {
    local root
    root=$(dirname "${BASH_SOURCE[0]}")/../..
    echo "${0##*/} (Keyvane) $(sed -n 's/^project(Keyvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
    exit 0
}
