#!/usr/bin/env bash
# A person at the keypad: starts the demo in its interactive mode and works
# its keypad with real mouse clicks and key presses sent through the X
# server by xdotool, at key centres taken from the keypad's real geometry.
# Every wait has its own limit, a few times what it takes: the prefix's
# set-up, each poll, each run of the helper that reads the keypad and each
# call of xdotool; the demo runs only while a poll waits on it, and is
# ended on every way out. A failure says what was seen.
#   person_session.sh KEYVANE-DEMO.EXE KEYVANE-KEYRECTS.EXE [--band X|Y]
# Needs DISPLAY (the virtual screen) and WINEPREFIX (the build's prefix);
# ends that prefix's wine server when it is done. The demo loads the
# plug-in beside it, or the one KEYVANE_PLUGIN names.
# With --band, the one session of a two-monitor layout: a keypad asked to
# open at X|Y, in the band below the smaller monitor that no monitor shows,
# keyed 7 0 OK. There PERSON_HEADS lists the X server's monitors as
# "WIDTH HEIGHT X Y;" and PERSON_ORIGIN is where X has wine's 0,0.
set -euo pipefail
usage="usage: person_session.sh keyvane-demo.exe keyvane-keyrects.exe [--band X|Y]"
demo=${1:?$usage}
keyrects=${2:?$usage}
band=
if [ $# -gt 2 ]; then
    [ "$3" = --band ] && [ -n "${4:-}" ] || { echo "$usage" >&2; exit 2; }
    band=$4
fi
read -r originx originy <<<"${PERSON_ORIGIN:-0 0}"
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=$root/scripts/wine-run.sh
: "${WINEPREFIX:?set WINEPREFIX to the wine prefix of the build}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
if [ -z "${DISPLAY:-}" ]; then
    echo "FAIL no X display: run under xvfb-run, as scripts/test.sh does"
    exit 1
fi
if ! command -v xdotool >/dev/null; then
    echo "FAIL xdotool is not installed (scripts/setup.sh installs it)"
    exit 1
fi

plugin=()
[ -z "${KEYVANE_PLUGIN:-}" ] || plugin=(--plugin "$KEYVANE_PLUGIN")
# A new prefix takes its first program seconds to set up: that is done
# before any wait starts.
source "$root/scripts/lib.sh"
kv_wine_prepare
# The polls: every 20 ms.
KV_POLL_S=0.02

work=$(mktemp -d)
demopid=
title=
log=/dev/null
finish() {
    local rc=$?
    if [ -n "$demopid" ]; then
        kill "$demopid" 2>/dev/null || true
        wait "$demopid" 2>/dev/null || true
    fi
    kv_wine_end
    rm -rf "$work"
    exit $rc
}
kv_on_exit finish

started=$(date +%s%3N)

fail() {
    echo "FAIL $title: $*"
    if [ -n "$demopid" ] && ! kill -0 "$demopid" 2>/dev/null; then
        local rc=0
        wait "$demopid" || rc=$?
        demopid=
        echo "--- the demo exited: $(kv_host_status_said "$rc")"
    fi
    echo "--- the demo printed (its last lines):"
    tail -n 20 "$log" || true
    echo "--- windows on the screen:"
    local w name where
    for w in $(kv_x xdotool search --onlyvisible --name '.' 2>/dev/null); do
        name=$(kv_x xdotool getwindowname "$w" 2>/dev/null || true)
        where=$(kv_x xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ' || true)
        printf '  %s "%s" %s\n' "$w" "$name" "$where"
    done
    exit 1
}

alive() { kill -0 "$demopid" 2>/dev/null; }
ended() { ! alive; }

findkeypad() {
    wid=$(kv_x xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$wid" ]
}

saysopen() {
    grep -aq 'The keypad is open' "$log" && return 0
    alive || fail "the demo ended before its keypad opened"
    return 1
}

# The keypad's window on the screen, as X has it: X, Y, WIDTH, HEIGHT.
geometry() {
    X= Y= WIDTH= HEIGHT=
    while IFS='=' read -r name value; do
        case $name in X | Y | WIDTH | HEIGHT) printf -v "$name" '%s' "$value" ;; esac
    done < <(kv_x xdotool getwindowgeometry --shell "$wid")
    [ -n "$X" ] && [ -n "$HEIGHT" ] || fail "no geometry for window $wid"
}

# look [AREAS]: what the keypad shows, read by the helper in the same wine
# server: rect[NAME]="left top right bottom" for the window and each key,
# the display's text in shown, and in unreachable the keys that the
# helper's check (the tests' one check of whether a person can reach a
# key) finds out of reach, in their monitor's work area as wine has it
# and, given AREAS ("LEFT TOP RIGHT BOTTOM;..." in wine's coordinates),
# wholly in one of them.
declare -A rect=()
shown=
unreachable=
look() {
    local out name a b c d e within=()
    [ -z "${1:-}" ] || within=(--within "$1")
    : >"$work/look.log"
    # A second or so.
    local rc=0
    timeout --verbose -k 5 20 "$wine" "$keyrects" "$title" "${within[@]}" >>"$work/look.log" 2>&1 || rc=$?
    out=$(tr -d '\r' <"$work/look.log")
    case $rc in
        0) ;;
        *) fail "the keypad could not be read: the helper $(kv_host_status_said "$rc" 20): $out" ;;
    esac
    rect=()
    shown=
    untitled=
    unreachable=
    while read -r name a b c d e; do
        case $name in
            display) shown=$(sed -n 's/^display //p' <<<"$out") ;;
            untitled)
                untitled=$(sed -n 's/^untitled //p' <<<"$out")
                untitled=", titled \"$untitled\": never painted"
                ;;
            unreachable) unreachable+=" $a at $b, $c to $d, $e;" ;;
            *) rect[$name]="$a $b $c $d" ;;
        esac
    done <<<"$out"
    [ -n "${rect[window]:-}" ] || fail "the helper saw no keypad: $out"
}

# sameplace: X has the window where the keypad, as last looked at, says it
# stands.
sameplace() {
    local wl wt wr wb
    read -r wl wt wr wb <<<"${rect[window]}"
    [ "$((wl + originx)) $((wt + originy)) $((wr - wl)) $((wb - wt))" = "$X $Y $WIDTH $HEIGHT" ] ||
        fail "X has the window at $X, $Y, $WIDTH by $HEIGHT; the keypad says ${rect[window]}" \
            "with wine's 0,0 at $originx, $originy"
}

# Each key's centre relative to the window's corner, measured once.
declare -A centrex=() centrey=()
measure() {
    look
    sameplace
    local wl wt wr wb l t r b
    read -r wl wt wr wb <<<"${rect[window]}"
    for k in "${!rect[@]}"; do
        [ "$k" = window ] && continue
        read -r l t r b <<<"${rect[$k]}"
        centrex[$k]=$(((l + r) / 2 - wl))
        centrey[$k]=$(((t + b) / 2 - wt))
    done
    [ "${#centrex[@]}" -eq 16 ] || fail "expected 16 keys, saw ${#centrex[@]}"
}

# saysplace SAID: the demo says the keypad stands where X has it, and then
# SAID (an ERE) of what became of its position.
saysplace() {
    local line said
    line=$(grep -a -m 1 '^The keypad stands at ' "$log" || true)
    [[ $line =~ ^The\ keypad\ stands\ at\ (-?[0-9]+)\|(-?[0-9]+),\ ([0-9]+)\ by\ ([0-9]+)\  ]] ||
        fail "the demo did not say where the keypad stands: \"$line\""
    local seen="$((BASH_REMATCH[1] + originx)) $((BASH_REMATCH[2] + originy)) ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
    [ "$seen" = "$X $Y $WIDTH $HEIGHT" ] ||
        fail "the demo says \"$line\"; X has the window at $X, $Y, $WIDTH by $HEIGHT" \
            "with wine's 0,0 at $originx, $originy"
    said=$(grep -a -A 1 '^The keypad stands at ' "$log" | tail -n 1)
    [[ $said =~ $1 ]] || fail "the demo should say /$1/ of the position, it says \"$said\""
}

# session TITLE [DEMO OPTION...]: starts the demo and waits until its
# keypad stands painted on the screen and the demo says it is open, and
# where. Every position the sessions ask leaves some key out of reach, so
# the demo must say it was moved; with none, that none was set.
session() {
    title=$1
    shift
    local said='^  no position was set: centred on the screen'
    [[ " $* " != *" --position "* ]] || said='^  the position ".*" was moved: from -?[0-9]+\|-?[0-9]+ to '
    log=$work/session$((++sessions)).log
    "$wine" "$demo" "${plugin[@]}" --caption "$title" "$@" >"$log" 2>&1 &
    demopid=$!
    sessionstart=$(date +%s%3N)
    # The prefix is ready (see below): the demo opens its keypad in about a
    # second, and one that ends first is the answer.
    kv_wait_until 20 saysopen ||
        fail "the demo's line that the keypad is open: not within $KV_WAITED s"
    if ! kv_wait_until 5 findkeypad; then
        look
        fail "no window titled \"$title\" on the X screen within $KV_WAITED s; the keypad" \
            "stands at ${rect[window]} (left top right bottom)$untitled"
    fi
    geometry
    saysplace "$said"
    [ "${#centrex[@]}" -gt 0 ] || measure
}
sessions=0

# click KEY [REPEAT]: the mouse to the key's centre, then a click (two fast
# clicks with REPEAT 2).
click() {
    local x=$((X + centrex[$1])) y=$((Y + centrey[$1]))
    # --sync waits until the pointer is there, which it never is where no
    # monitor shows the point.
    kv_x xdotool mousemove --sync "$x" "$y" click --repeat "${2:-1}" --delay 60 1 ||
        fail "the pointer could not click $1 at $x, $y within 10 s"
}

hasanswer() { grep -aq '^Kvan_Numpad ' "$log"; }
answers() {
    hasanswer && return 0
    alive || fail "the demo ended without an answer"
    return 1
}

# expectanswer TEXT: the demo answers TEXT, once, and exits.
expectanswer() {
    kv_wait_until 10 answers || fail "the demo's answer: not within $KV_WAITED s"
    local lines answer
    lines=$(grep -ac '^Kvan_Numpad ' "$log")
    answer=$(grep -a '^Kvan_Numpad ' "$log" | sed -E 's/^Kvan_Numpad +-> "(.*)" \([0-9]+ bytes?\)$/\1/')
    [ "$lines" = 1 ] || fail "expected one answer, got $lines"
    [ "$answer" = "$1" ] || fail "expected the answer \"$1\", got \"$answer\""
    kv_wait_until 10 ended ||
        fail "the demo's exit after its answer: not within $KV_WAITED s"
    local rc=0
    wait "$demopid" || rc=$?
    demopid=
    [ "$rc" = 0 ] || fail "the demo exited with $rc"
    local took=$(($(date +%s%3N) - sessionstart))
    echo "ok   $title: answered \"$1\", $took ms from start to exit"
}

stillopen() {
    alive || fail "the keypad's process ended"
    hasanswer && fail "the keypad answered before its OK or ESC"
    findkeypad || fail "the keypad's window is gone"
}

# keysonscreen: every key can be reached where the window is now, as the
# helper judges it, the X screen being the area it must lie in.
keysonscreen() {
    local sw sh
    read -r sw sh < <(kv_x xdotool getdisplaygeometry)
    look "$((-originx)) $((-originy)) $((sw - originx)) $((sh - originy))"
    sameplace
    [ -z "$unreachable" ] || fail "keys out of reach on the $sw by $sh screen:$unreachable"
}

shows() { look; [ "$shown" != "$1" ]; }

# keysonmonitors: every key can be reached where the window is now, as the
# helper judges it, the X server's monitors being the areas it must lie in
# (one of them).
keysonmonitors() {
    local head w h hx hy areas=
    while IFS= read -r -d ';' head; do
        read -r w h hx hy <<<"$head"
        areas+="$((hx - originx)) $((hy - originy)) $((hx - originx + w)) $((hy - originy + h));"
    done <<<"$PERSON_HEADS"
    look "$areas"
    sameplace
    [ -z "$unreachable" ] ||
        fail "keys out of reach on the monitors ($PERSON_HEADS), or outside their monitor's" \
            "work area:$unreachable"
}

if [ -n "$band" ]; then
    : "${PERSON_HEADS:?--band needs PERSON_HEADS, the monitors of the X server}"
    session "Person in the band" --position "$band"
    keysonmonitors
    echo "ok   $title: asked at $band, the keypad stands at X $X, $Y with every key on a monitor"
    click 7
    click 0
    click OK
    expectanswer "70"
    echo "person session: $sessions session in $(($(date +%s%3N) - started)) ms"
    exit 0
fi

# An entry keyed with the mouse, and OK.
session "Person entry"
for k in 1 2 . 5 -; do click "$k"; done
click OK
expectanswer "-12.5"

# A fast double click counts twice; Return, Escape, Alt+F4 and the
# keyboard's digits neither end the keypad nor change its display.
session "Person keyboard"
click 4 2
kv_x xdotool key Return Escape alt+F4 7 8 9 KP_5 period
stillopen
# The click after the keys is seen once the keys before it have been handled.
click .
kv_wait_until 10 shows "44" ||
    fail "the display to change from \"44\": not within $KV_WAITED s"
[ "$shown" = "44." ] || fail "after a double click on 4, the keyboard's keys and a click on .," \
    "expected the display \"44.\", got \"$shown\""
stillopen
echo "ok   $title: the keyboard left the keypad open and its display at \"44\""
click ESC
expectanswer ""

# One-shot positions off the screen: the keypad comes up where every key
# can be clicked.
# (The title holds no "|": xdotool reads it as a pattern.)
for position in "99999|99999" "-5000|-5000" "1200|900"; do
    session "Person at ${position/|/ }" --position "$position"
    keysonscreen
    echo "ok   $title: the keypad stands at $X, $Y with every key on the screen"
    click 7
    click 0
    click OK
    expectanswer "70"
done

took=$(($(date +%s%3N) - started))
echo "person session: $sessions sessions in $took ms"
