# A script's answer to a command line it does not take, as every
# command-line program gives it: the script's name and what was wrong on
# stderr, then where its usage is, and exit 2. Called before anything is
# installed or built.
#   kv_usage_error MESSAGE    e.g. kv_usage_error "unknown option '--bogus'"
kv_usage_error() {
    local name=${0##*/}
    printf "%s: %s\nTry '%s --help'.\n" "$name" "$1" "$name" >&2
    exit 2
}
