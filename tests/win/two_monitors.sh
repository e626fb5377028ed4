#!/usr/bin/env bash
# The keypad on two monitors: a 1280x1024 primary and a 1024x768 monitor
# beside it, first on its right, then on its left, each layout on an X
# server of its own (Xorg with two dummy screens joined by Xinerama; Xvfb
# cannot show wine two monitors). On each, the monitor tests open the real
# keypad at positions no monitor shows, and a person's session keys 7 0 OK
# on a keypad asked into the band below the smaller monitor; then, with a
# fresh wine server, the monitor tests run again with a taskbar: the root
# window's _NET_WORKAREA stops the primary monitor's work area 40 pixels
# short of its bottom.
#   two_monitors.sh MONITOR_TESTS.EXE KEYVANE-DEMO.EXE KEYVANE-KEYRECTS.EXE
# Needs WINEPREFIX, a prefix for these runs alone. Runs as any user where
# Xorg can be started by that user (not root: /usr/lib/xorg/Xorg itself,
# past the wrapper's console check). A layout that fails fails the test,
# whatever the other does, and so does a server that started but shows
# other heads than its layout's (its configuration at fault) or one that
# could not start where Xorg starts with a plain one-screen configuration.
# Exits 77 (skipped), with the reason in one line, only where Xorg cannot
# start here at all: no Xorg, no dummy driver, no permission. Every step
# and every call of an X tool has its own limit, a few times what it takes:
# a run of monitor_tests or of the person's session 60 s (each takes a few
# seconds), the X server's start 30 s and its heads 5 s.
set -euo pipefail
usage="usage: two_monitors.sh monitor_tests.exe keyvane-demo.exe keyvane-keyrects.exe"
tests=${1:?$usage}
demo=${2:?$usage}
keyrects=${3:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
wine=$root/scripts/wine-run.sh
source "$root/scripts/lib.sh"
: "${WINEPREFIX:?set WINEPREFIX to a wine prefix for the two-monitor runs}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
# The taskbar of the second pass, in pixels along the primary's bottom.
taskbar=40
# The two monitors, as WIDTH HEIGHT; the modes of config() are these.
primary=(1280 1024)
smaller=(1024 768)

skip() {
    echo "SKIP two monitors: $*"
    exit 77
}
# Not root, the wrapper would refuse a user who is not on a console.
xorg=/usr/lib/xorg/Xorg
[ "$(id -u)" -ne 0 ] || xorg=$(command -v Xorg || true)
[ -n "$xorg" ] && [ -x "$xorg" ] || skip "no Xorg (scripts/setup.sh installs xserver-xorg-core)"
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    skip "no dummy video driver (scripts/setup.sh installs xserver-xorg-video-dummy)"
for tool in xdpyinfo xprop; do
    command -v "$tool" >/dev/null || skip "no $tool (scripts/setup.sh installs x11-utils)"
done
for lib in libXinerama.so.1 libXrandr.so.2; do
    [ -e "/usr/lib/i386-linux-gnu/$lib" ] ||
        skip "no 32-bit $lib for wine (scripts/setup.sh installs it)"
done

work=$(mktemp -d)
# The server's own configuration folder: empty, so that nothing of the
# machine's (/etc/X11/xorg.conf.d) joins the layout.
mkdir "$work/xorg.conf.d"
xorgpid=
# stopserver: ends the wine server and the X server of the layout.
stopserver() {
    kv_wine_end
    if [ -n "$xorgpid" ]; then
        kill "$xorgpid" 2>/dev/null || true
        wait "$xorgpid" 2>/dev/null || true
    fi
    xorgpid=
}

finish() {
    local rc=$?
    trap - EXIT
    stopserver
    rm -rf "$work"
    exit $rc
}
kv_on_exit finish

# server_flags [XINERAMA]: the ServerFlags section that every server here
# starts with (none of the machine's input devices, no virtual terminal
# switch), with Xinerama set to XINERAMA when it is given.
server_flags() {
    echo 'Section "ServerFlags"'
    [ -z "${1:-}" ] || echo "    Option \"Xinerama\" \"$1\""
    cat <<'CONF'
    Option "AutoAddDevices" "off"
    Option "AutoEnableDevices" "off"
    Option "AllowMouseOpenFail" "on"
    Option "DontVTSwitch" "on"
EndSection
CONF
}

# config SIDE: two dummy screens, the 1024x768 one on SIDE (LeftOf or
# RightOf) of the 1280x1024 one, which wine takes as the primary.
config() {
    server_flags on
    cat <<CONF
Section "Device"
    Identifier "card0"
    Driver "dummy"
    VideoRam 32768
EndSection
Section "Device"
    Identifier "card1"
    Driver "dummy"
    VideoRam 32768
EndSection
Section "Monitor"
    Identifier "monitor0"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
EndSection
Section "Monitor"
    Identifier "monitor1"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen0"
    Device "card0"
    Monitor "monitor0"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1280x1024"
        Virtual 1280 1024
    EndSubSection
EndSection
Section "Screen"
    Identifier "screen1"
    Device "card1"
    Monitor "monitor1"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768"
        Virtual 1024 768
    EndSubSection
EndSection
Section "ServerLayout"
    Identifier "layout"
    Screen 0 "screen0" 0 0
    Screen 1 "screen1" $1 "screen0"
EndSection
CONF
}

# heads: the Xinerama heads as "WIDTH HEIGHT X Y" lines.
heads() {
    kv_x xdpyinfo -display "$DISPLAY" -ext XINERAMA 2>/dev/null |
        sed -nE 's/^ *head #[0-9]+: ([0-9]+)x([0-9]+) @ (-?[0-9]+),(-?[0-9]+).*/\1 \2 \3 \4/p'
}

# xorgerror SIDE: the first error that server logged, or the last line it
# printed; not the errors it always logs here (no system bus, no input
# drivers, the empty configuration folder, which it reports as not found)
# nor the lines that only say that it ended.
xorgerror() {
    local line
    line=$(grep -a '(EE)' "$work/xorg-$1.log" 2>/dev/null | sed -E 's/^\[ *[0-9.]+\] //' |
        sed -nE 's/^\(EE\) *(.+)$/\1/p' |
        grep -av 'dbus\|module "mouse"\|module "kbd"\|input driver\|config directory' |
        grep -av 'Fatal server error\|Please also check\|Server terminated' |
        head -n 1 || true)
    [ -n "$line" ] || line=$(grep -av '^[[:space:]]*$' "$work/xorg-$1.out" | tail -n 1 || true)
    echo "${line:-no message}"
}

# startxorg NAME: an Xorg with the configuration xorg-NAME.conf, on a
# display it chose itself (-displayfd), taking connections; display holds
# its number. It takes no virtual terminal of its own (-sharevts) and
# switches none (-novtswitch): run as root on a desktop, it leaves the
# console where it was. Fails with 2 when the server ended before it took
# connections, 1 when it was still not taking them after xorg.start
# seconds; the reason is in why.
why=
display=
startxorg() {
    local name=$1
    xorg_fd=$work/display-$1
    : >"$xorg_fd"
    display=
    "$xorg" -displayfd 3 -config "$work/xorg-$name.conf" -configdir "$work/xorg.conf.d" \
        -noreset -novtswitch -sharevts -nolisten tcp -logfile "$work/xorg-$name.log" \
        3>"$xorg_fd" >"$work/xorg-$name.out" 2>&1 &
    xorgpid=$!
    if ! kv_wait_until 30 xorg_answers; then
        why="Xorg took no connections within $KV_WAITED s: $(xorgerror "$name")"
        stopserver
        return 1
    fi
    if [ -z "$display" ]; then
        wait "$xorgpid" 2>/dev/null || true
        xorgpid=
        why="Xorg could not start: $(xorgerror "$name")"
        return 2
    fi
}
# xorg_answers: whether the server has written its display's number, which
# it does once it takes connections, or has ended (display then empty).
xorg_answers() {
    display=$(sed -n '1{/^[0-9][0-9]*$/p}' "$xorg_fd")
    [ -n "$display" ] || ! kill -0 "$xorgpid" 2>/dev/null
}

# server SIDE: an Xorg with that layout and its two heads up as the layout
# has them; DISPLAY names it. Fails, the reason in why, with 2 when the
# server could not start, 1 when it started and shows other heads (or took
# no connections).
server() {
    local side=$1 seen='' rc=0
    config "$side" >"$work/xorg-$side.conf"
    startxorg "$side" || return $?
    # Xinerama's heads are there as soon as the server takes connections;
    # a few polls allow for a slow first answer.
    heads_side=$side
    kv_wait_until 5 heads_as_laid_out || rc=1
    seen=$heads_seen
    if [ $rc -ne 0 ]; then
        why="Xorg on :$display shows $(shown "$seen"), not the layout asked for,"
        why+=" $(shown "$(expected "$side")")"
        stopserver
        return 1
    fi
    export DISPLAY=":$display"
}
heads_of() { DISPLAY=$1 heads; }
# heads_as_laid_out: whether the new server shows the heads of the layout
# heads_side; what it shows in heads_seen.
heads_as_laid_out() {
    heads_seen=$(heads_of ":$display") && [ "$heads_seen" = "$(expected "$heads_side")" ]
}

# expected SIDE: the heads that layout must show, as heads prints them:
# the primary first, the smaller monitor on SIDE of it, their tops level.
expected() {
    local pw=${primary[0]} ph=${primary[1]} sw=${smaller[0]} sh=${smaller[1]}
    case $1 in
        RightOf) printf '%s\n' "$pw $ph 0 0" "$sw $sh $pw 0" ;;
        LeftOf) printf '%s\n' "$pw $ph $sw 0" "$sw $sh 0 0" ;;
    esac
}

# shown HEADS: heads' lines as "1280x1024 at 0,0 and ...", for a message.
shown() {
    [ -n "$1" ] || { echo "no Xinerama heads"; return; }
    awk '{ printf "%s%sx%s at %s,%s", (NR > 1 ? " and " : ""), $1, $2, $3, $4 }' <<<"$1"
}

# probe: whether Xorg starts here at all, with the plainest configuration
# (one dummy screen, nothing of the layouts'); fails with the reason in why.
probe() {
    {
        server_flags
        cat <<CONF
Section "Device"
    Identifier "card"
    Driver "dummy"
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 640 480
    EndSubSection
EndSection
CONF
    } >"$work/xorg-probe.conf"
    local rc=0
    startxorg probe || rc=$?
    stopserver
    return $rc
}

plugin=()
[ -z "${KEYVANE_PLUGIN:-}" ] || plugin=(KEYVANE_PLUGIN="$KEYVANE_PLUGIN")
# Each wine run takes seconds; the prefix is ready (wine_prefix_monitors).
status=0
ran=0
unstarted=()
started=$(date +%s%3N)
for side in RightOf LeftOf; do
    began=$(date +%s%3N)
    rc=0
    server "$side" || rc=$?
    if [ $rc -eq 2 ]; then
        echo "== the smaller monitor $side the primary: no server: $why"
        unstarted+=("$side: $why")
        continue
    fi
    ran=$((ran + 1))
    if [ $rc -ne 0 ]; then
        echo "FAIL two monitors, the smaller monitor $side the primary: $why"
        status=1
        continue
    fi
    # A wine server keeps the monitors, and the work areas, of the display
    # it started with.
    kv_wine_end
    read -r pw ph px py < <(heads | head -n 1)
    read -r sw sh sx sy < <(heads | tail -n 1)
    echo "== the smaller monitor $side the primary, on $DISPLAY: X heads ${pw}x$ph at $px,$py" \
        "and ${sw}x$sh at $sx,$sy"
    KEYVANE_TASKBAR=0 kv_step 60 "monitor_tests, $side" - "$wine" "$tests" ||
        status=1
    # Wine puts the primary monitor's corner at 0,0: X's coordinates are
    # wine's moved by the primary head's corner. The position is 200 pixels
    # into the smaller monitor and 100 below it, in the band.
    bandx=$((sx - px + 200))
    bandy=$((sy - py + sh + 100))
    kv_step 60 "the person's session, $side" - \
        cmake -E env "${plugin[@]}" PERSON_ORIGIN="$px $py" PERSON_HEADS="$(heads | tr '\n' ';')" -- \
        "$root/tests/person/person_session.sh" "$demo" "$keyrects" --band "$bandx|$bandy" || status=1
    # The taskbar: the desktop's work area, as a window manager would
    # publish it, ends $taskbar pixels above the primary's bottom; wine
    # gives each monitor its part of that rectangle.
    kv_wine_end
    read -r rootw < <(kv_x xdpyinfo -display "$DISPLAY" |
        sed -nE 's/^ *dimensions: +([0-9]+)x[0-9]+ pixels.*/\1/p')
    workarea="0,0,$rootw,$((py + ph - taskbar))"
    kv_x xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$workarea"
    echo "== $side with a taskbar: _NET_WORKAREA $workarea," \
        "the primary's last $taskbar rows under it"
    KEYVANE_TASKBAR=$taskbar kv_step 60 "monitor_tests with a taskbar, $side" - \
        "$wine" "$tests" || status=1
    stopserver
    echo "== $side: $(($(date +%s%3N) - began)) ms"
done
echo "two monitors: $ran layouts of 2 run in $(($(date +%s%3N) - started)) ms"
if [ "${#unstarted[@]}" -gt 0 ]; then
    reasons=$(printf '%s; ' "${unstarted[@]}")
    reasons=${reasons%; }
    if [ "$ran" -eq 0 ]; then
        # Nothing ran: skipped only when Xorg cannot start here at all;
        # one that starts with a plain configuration and not with the
        # layouts' fails on the layouts' configuration.
        probe || skip "Xorg cannot start here: with one plain dummy screen, ${why#Xorg }" \
            "(the layouts: $reasons)"
        echo "FAIL two monitors: Xorg starts here with one dummy screen, but not with a layout's" \
            "configuration ($reasons)"
    else
        echo "FAIL two monitors: a layout's server started and another's did not ($reasons)"
    fi
    status=1
fi
exit $status
