# The time limits of the tests and scripts, read from their one table,
# tests/limits.txt (its header says how a line reads). Sourcing this file
# reads the table: KV_SECONDS[NAME] is each line's seconds, worked out from
# the lines it holds or copies, and kv_seconds NAME prints one of them. A
# table that cannot be read, or a line that is not below the line that
# holds it, fails the sourcing with one line that names both.
#   bash scripts/lib/limits.sh [TABLE]   prints every line as "NAME SECONDS"
#                                        (CMake reads the table so)
KV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# kv_limits_read TABLE: fills KV_SECONDS from TABLE; 1, with a line on
# stderr, when it cannot.
kv_limits_read() {
    local table=$1 name expr within rest at=0
    declare -gA KV_SECONDS=()
    declare -gA kv_limit_expr=() kv_limit_within=() kv_limit_line=()
    kv_limit_names=()
    while read -r name expr within rest || [ -n "$name" ]; do
        at=$((at + 1))
        case $name in '' | '#'*) continue ;; esac
        if ! [[ $name =~ ^[a-z][a-z0-9_]*(\.[a-z][a-z0-9_]*)*$ ]]; then
            echo "limits: $table:$at: \"$name\" is no limit's name" >&2
            return 1
        fi
        if [ -n "${kv_limit_expr[$name]:-}" ]; then
            echo "limits: $table:$at: $name is set twice (line ${kv_limit_line[$name]} too)" >&2
            return 1
        fi
        if ! [[ $expr =~ ^([1-9][0-9]*|sum(\+[0-9]+)?|=[a-z][a-z0-9_.]*(\+[0-9]+)?)$ ]]; then
            echo "limits: $table:$at: $name: \"$expr\" is no number of seconds, sum+N or =NAME+N" >&2
            return 1
        fi
        if [ -z "$within" ] || [ -z "$rest" ]; then
            echo "limits: $table:$at: $name: no line that holds it (or -) and what it bounds" >&2
            return 1
        fi
        kv_limit_expr[$name]=$expr
        kv_limit_within[$name]=$within
        kv_limit_line[$name]=$at
        kv_limit_names+=("$name")
    done <"$table" || { echo "limits: cannot read $table" >&2; return 1; }
    for name in "${kv_limit_names[@]}"; do
        within=${kv_limit_within[$name]}
        if [ "$within" != - ] && [ -z "${kv_limit_expr[$within]:-}" ]; then
            echo "limits: $table:${kv_limit_line[$name]}: $name is within $within, which is no line" >&2
            return 1
        fi
    done
    for name in "${kv_limit_names[@]}"; do
        kv_limit_work "$table" "$name" "" || return 1
    done
    for name in "${kv_limit_names[@]}"; do
        within=${kv_limit_within[$name]}
        [ "$within" != - ] || continue
        if [ "${KV_SECONDS[$name]}" -ge "${KV_SECONDS[$within]}" ]; then
            echo "limits: $name (${KV_SECONDS[$name]} s) is not below $within" \
                "(${KV_SECONDS[$within]} s), which holds it ($table:${kv_limit_line[$name]})" >&2
            return 1
        fi
    done
}

# kv_limit_work TABLE NAME PATH: works out KV_SECONDS[NAME]; PATH holds the
# lines on the way to it, to tell a loop.
kv_limit_work() {
    local table=$1 name=$2 path=$3 expr own=0 ref child total=0
    [ -z "${KV_SECONDS[$name]:-}" ] || return 0
    if [[ " $path " == *" $name "* ]]; then
        echo "limits: $table: $name is worked out from itself (${path# } $name)" >&2
        return 1
    fi
    expr=${kv_limit_expr[$name]}
    [[ $expr != *+* ]] || own=${expr##*+}
    case $expr in
        =*)
            ref=${expr#=}
            ref=${ref%%+*}
            if [ -z "${kv_limit_expr[$ref]:-}" ]; then
                echo "limits: $table:${kv_limit_line[$name]}: $name copies $ref, which is no line" >&2
                return 1
            fi
            kv_limit_work "$table" "$ref" "$path $name" || return 1
            total=$((KV_SECONDS[$ref] + own))
            ;;
        sum*)
            local held=0
            for child in "${kv_limit_names[@]}"; do
                [ "${kv_limit_within[$child]}" = "$name" ] || continue
                kv_limit_work "$table" "$child" "$path $name" || return 1
                total=$((total + KV_SECONDS[$child]))
                held=$((held + 1))
            done
            if [ $held -eq 0 ]; then
                echo "limits: $table:${kv_limit_line[$name]}: $name is a sum, but no line is within it" >&2
                return 1
            fi
            total=$((total + own))
            ;;
        *) total=$expr ;;
    esac
    KV_SECONDS[$name]=$total
}

# kv_seconds NAME: the seconds of that line; fails, naming it, for a name
# the table has not.
kv_seconds() {
    if [ -z "${KV_SECONDS[$1]:-}" ]; then
        echo "limits: no limit named \"$1\" in ${KV_LIMITS_TABLE:-tests/limits.txt}" >&2
        return 1
    fi
    echo "${KV_SECONDS[$1]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    kv_limits_read "${1:-$KV_ROOT/tests/limits.txt}" || exit 1
    for name in "${kv_limit_names[@]}"; do
        echo "$name ${KV_SECONDS[$name]}"
    done
else
    kv_limits_read "${KV_LIMITS_TABLE:-$KV_ROOT/tests/limits.txt}"
fi
