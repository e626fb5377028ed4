#!/usr/bin/env bash
# The keypad on two monitors: a 1280x1024 primary and a 1024x768 monitor
# beside it, first on its right, then on its left, each layout on an X
# server of its own (Xorg with two dummy screens joined by Xinerama; Xvfb
# cannot show wine two monitors). On each, the monitor tests open the real
# keypad at positions no monitor shows, and a person's session keys 7 0 OK
# on a keypad asked into the band below the smaller monitor.
#   two_monitors.sh MONITOR_TESTS.EXE KEYVANE-DEMO.EXE KEYVANE-KEYRECTS.EXE
# Needs WINEPREFIX, a prefix for these runs alone. Exits 77 (skipped), with
# the reason in one line, where the server cannot be started.
set -euo pipefail
tests=${1:?usage: two_monitors.sh monitor_tests.exe keyvane-demo.exe keyvane-keyrects.exe}
demo=${2:?usage: two_monitors.sh monitor_tests.exe keyvane-demo.exe keyvane-keyrects.exe}
keyrects=${3:?usage: two_monitors.sh monitor_tests.exe keyvane-demo.exe keyvane-keyrects.exe}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
wine=$root/scripts/wine-run.sh
: "${WINEPREFIX:?set WINEPREFIX to a wine prefix for the two-monitor runs}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}

skip() {
    echo "SKIP two monitors: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "Xorg's dummy driver needs root to start a server (run as root, as CI does)"
command -v Xorg >/dev/null || skip "no Xorg (scripts/setup.sh installs xserver-xorg-core)"
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    skip "no dummy video driver (scripts/setup.sh installs xserver-xorg-video-dummy)"
command -v xdpyinfo >/dev/null || skip "no xdpyinfo (scripts/setup.sh installs x11-utils)"
for lib in libXinerama.so.1 libXrandr.so.2; do
    [ -e "/usr/lib/i386-linux-gnu/$lib" ] ||
        skip "no 32-bit $lib for wine (scripts/setup.sh installs it)"
done

work=$(mktemp -d)
xorgpid=
finish() {
    local rc=$?
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "$xorgpid" ]; then
        kill "$xorgpid" 2>/dev/null || true
        wait "$xorgpid" 2>/dev/null || true
    fi
    rm -rf "$work"
    exit $rc
}
trap finish EXIT

# config SIDE: two dummy screens, the 1024x768 one on SIDE (LeftOf or
# RightOf) of the 1280x1024 one, which wine takes as the primary.
config() {
    cat <<CONF
Section "ServerFlags"
    Option "Xinerama" "on"
    Option "AutoAddDevices" "off"
    Option "AutoEnableDevices" "off"
    Option "AllowMouseOpenFail" "on"
    Option "DontVTSwitch" "on"
EndSection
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

now() { date +%s%3N; }

# heads: the Xinerama heads as "WIDTH HEIGHT X Y" lines.
heads() {
    xdpyinfo -display "$DISPLAY" -ext XINERAMA 2>/dev/null |
        sed -nE 's/^ *head #[0-9]+: ([0-9]+)x([0-9]+) @ (-?[0-9]+),(-?[0-9]+).*/\1 \2 \3 \4/p'
}

# server SIDE: an Xorg on the first free display from :70, with its two
# heads up; DISPLAY names it.
server() {
    local n=70
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    config "$1" >"$work/xorg-$1.conf"
    Xorg ":$n" -config "$work/xorg-$1.conf" -noreset -nolisten tcp \
        -logfile "$work/xorg-$1.log" >"$work/xorg-$1.out" 2>&1 &
    xorgpid=$!
    export DISPLAY=":$n"
    local end=$(($(now) + 15000))
    until [ "$(heads | wc -l)" -eq 2 ]; do
        if ! kill -0 "$xorgpid" 2>/dev/null; then
            xorgpid=
            skip "Xorg could not start: $(grep -a '(EE)' "$work/xorg-$1.log" 2>/dev/null |
                grep -av 'dbus\|module "mouse"\|module "kbd"\|input driver' | tail -n 1 ||
                tail -n 1 "$work/xorg-$1.out")"
        fi
        [ "$(now)" -le "$end" ] || skip "Xorg on $DISPLAY showed no two heads within 15 s"
        sleep 0.1
    done
}

stopserver() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$xorgpid" 2>/dev/null || true
    wait "$xorgpid" 2>/dev/null || true
    xorgpid=
}

plugin=()
[ -z "${KEYVANE_PLUGIN:-}" ] || plugin=(KEYVANE_PLUGIN="$KEYVANE_PLUGIN")
status=0
started=$(now)
for side in RightOf LeftOf; do
    began=$(now)
    server "$side"
    # A wine server keeps the monitors of the display it started with.
    wineserver -k >/dev/null 2>&1 || true
    read -r pw ph px py < <(heads | head -n 1)
    read -r sw sh sx sy < <(heads | tail -n 1)
    echo "== the smaller monitor $side the primary: X heads ${pw}x$ph at $px,$py and ${sw}x$sh at $sx,$sy"
    "$wine" "$tests" || status=1
    # Wine puts the primary monitor's corner at 0,0: X's coordinates are
    # wine's moved by the primary head's corner. The position is 200 pixels
    # into the smaller monitor and 100 below it, in the band.
    bandx=$((sx - px + 200))
    bandy=$((sy - py + sh + 100))
    env "${plugin[@]}" PERSON_ORIGIN="$px $py" PERSON_HEADS="$(heads | tr '\n' ';')" \
        "$root/tests/person/person.sh" "$demo" "$keyrects" --band "$bandx|$bandy" || status=1
    stopserver
    echo "== $side: $(($(now) - began)) ms"
done
echo "two monitors: both layouts in $(($(now) - started)) ms"
exit $status
