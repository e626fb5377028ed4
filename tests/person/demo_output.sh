#!/usr/bin/env bash
# What the demo host says, as a terminal shows it: one table of runs, each
# with its command line, the exit code it must give and what its output
# must and must not hold, and a few of scripts/demo.sh's own errors. Every
# run's output is UTF-8 with LF line ends and names no file by wine's
# drive letter; a run with a wrong command line
# exits 2 having printed nothing on stdout (no plug-in loaded, no keypad
# opened), its first line on stderr naming the program and the argument.
# Each run is bounded (demo_output.case), the whole too (demo_output).
#   demo_output.sh KEYVANE-DEMO.EXE
# Needs DISPLAY (the virtual screen) and WINEPREFIX (the build's prefix);
# ends that prefix's wine server when it is done. The demo loads the
# plug-in beside it, or the one KEYVANE_PLUGIN names.
set -euo pipefail
demo=${1:?usage: demo_output.sh keyvane-demo.exe}
demo=$(cd "$(dirname "$demo")" && pwd)/$(basename "$demo")
root=$(cd "$(dirname "$0")/../.." && pwd)
: "${WINEPREFIX:?set WINEPREFIX to the wine prefix of the build}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
if [ -z "${DISPLAY:-}" ]; then
    echo "FAIL no X display: run under xvfb-run, as scripts/test.sh does"
    exit 1
fi
source "$root/scripts/lib.sh"
kv_wine_locale
kv_wine_prepare
kv_deadline "${KV_SECONDS[demo_output]}"

# The runs start in a folder of the test's own, with a space and a letter
# outside ASCII in a name below it: the screenshot is named from there.
work=$(mktemp -d)
kv_on_exit 'kv_wine_end; rm -rf "$work"'
cd "$work"
shots="shot é dir"
mkdir "$work/$shots"
plugin=()
[ -z "${KEYVANE_PLUGIN:-}" ] || plugin=(--plugin "$KEYVANE_PLUGIN")
# What each run starts: the demo host under wine, or (for the errors it
# finds before it builds anything) scripts/demo.sh.
command=("$root/scripts/wine-run.sh" "$demo" "${plugin[@]}")

# The screen's size, for a position near its bottom right-hand corner: a
# keypad there would have keys past the monitor's right and bottom edges.
read -r screenw screenh < <(kv_x xdotool getdisplaygeometry) ||
    { echo "FAIL the X screen's size: xdotool getdisplaygeometry failed"; exit 1; }
corner="$((screenw - 100))|$((screenh - 100))"
long_caption=$(printf 'x%.0s' {1..300})
long_position=$(printf '1%.0s' {1..300})

failed=0
case_failures=0
runs=0
out=$work/out.log
err=$work/err.log
fail() {
    echo "FAIL $name: $*"
    failed=1
    case_failures=$((case_failures + 1))
}

# check CHECK: one check of the last run's output.
#   out:ERE      a line of stdout matches
#   no:ERE       no line of stdout matches
#   line:TEXT    a line of stdout is TEXT
#   ends:TEXT    a line of stdout ends in TEXT
#   err:ERE      the first line of stderr matches
#   errs:ERE     a line of stderr matches
#   errline:TEXT a line of stderr is TEXT
check() {
    local kind=${1%%:*} what=${1#*:}
    case $kind in
        out) grep -aqE -- "$what" "$out" || fail "no line of stdout matches /$what/" ;;
        no) ! grep -aqE -- "$what" "$out" || fail "stdout has /$what/: $(grep -aE -- "$what" "$out" | head -n 1)" ;;
        line) grep -aqFx -- "$what" "$out" || fail "no line of stdout is \"$what\"" ;;
        ends) KV_ENDS=$what awk 'BEGIN { t = ENVIRON["KV_ENDS"] }
                substr($0, length($0) - length(t) + 1) == t { found = 1 } END { exit !found }' "$out" ||
            fail "no line of stdout ends in \"$what\"" ;;
        err) head -n 1 "$err" | grep -aqE -- "$what" || fail "stderr's first line is not /$what/: $(head -n 1 "$err")" ;;
        errs) grep -aqE -- "$what" "$err" || fail "no line of stderr matches /$what/" ;;
        errline) grep -aqFx -- "$what" "$err" || fail "no line of stderr is \"$what\"" ;;
        *) fail "the table's check \"$1\" is of no kind" ;;
    esac
}

# run NAME RC ARG... -- CHECK...: the command with those arguments (from
# the test's folder); it must exit RC and pass each check, and every run the
# checks that hold for all.
run() {
    name=$1
    local rc=$2 args=()
    case_failures=0
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        args+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    runs=$((runs + 1))
    : >"$out"
    : >"$err"
    kv_run_bounded "${KV_SECONDS[demo_output.case]}" - \
        sh -c 'err=$1; shift; exec "$@" >>"$0" 2>"$err"' "$out" "$err" \
        "${command[@]}" "${args[@]}"
    [ "$KV_RC" = "$rc" ] || fail "expected exit $rc, got $KV_RC (124: still running after the case's limit)"
    # What every run's output must be.
    if grep -aq $'\r' "$out" "$err"; then fail "a line ends in CR"; fi
    iconv -f UTF-8 -t UTF-8 "$out" >/dev/null 2>&1 || fail "stdout is not UTF-8"
    iconv -f UTF-8 -t UTF-8 "$err" >/dev/null 2>&1 || fail "stderr is not UTF-8"
    if grep -aqE '(^|[^A-Za-z])[A-Za-z]:\\' "$out" "$err"; then
        fail "a Windows path: $(grep -ahE '(^|[^A-Za-z])[A-Za-z]:\\' "$out" "$err" | head -n 1)"
    fi
    if [ "$rc" = 2 ]; then
        [ ! -s "$out" ] || fail "a wrong command line, yet stdout has: $(head -n 1 "$out")"
        check "err:^(keyvane-demo|demo\.sh): "
    fi
    if [ "$rc" = 0 ] && [ -s "$err" ]; then fail "stderr has: $(head -n 1 "$err")"; fi
    for c in "$@"; do check "$c"; done
    if [ "$case_failures" -eq 0 ]; then
        echo "ok   $name"
    else
        echo "--- its stdout:"
        cat "$out"
        echo "--- its stderr:"
        cat "$err"
    fi
}

run "a caption outside ASCII prints as given" 0 --caption "Menge (Stück) – €" --keys "1 OK" -- \
    'out:^Kvan_SetCaption\("Menge \(Stück\) – €"\) +-> "Menge \(Stück\) – €" \([0-9]+ bytes\): stored' \
    'line:  its title is "Menge (Stück) – €"' \
    'out:^Kvan_Numpad +-> "1" \(1 byte\): the entry'
run "a caption too long is refused, in words" 0 --caption "$long_caption" --keys "ESC" -- \
    'out:^Kvan_SetCaption\("x{24}…"\) +-> "\$\$002\$\$" \(7 bytes\): refused, the caption is 300 bytes, longer than the 256 ' \
    'line:  it has no title'
run "a position too long is refused, in words" 0 --position "$long_position" --keys "ESC" -- \
    'out:^Kvan_Position\("1{24}…"\) +-> "\$\$001\$\$" \(7 bytes\): refused, the position is 300 bytes, longer than the 255 ' \
    'out:^  no position was set: centred on the screen'
run "a position on the screen is used as given" 0 --position "120|80" --keys "7 ESC" -- \
    'out:^The keypad stands at 120\|80, [0-9]+ by [0-9]+ pixels \(its window 120, 80 to ' \
    'line:  the position "120|80" was used as given' \
    'no:moved'
run "a position off every monitor is moved" 0 --position "-5000|-5000" --keys "ESC" -- \
    'out:^  the position "-5000\|-5000" was moved: from -5000\|-5000 to -?[0-9]+\|-?[0-9]+$' \
    'line:  at -5000|-5000 its window would lie on no monitor' \
    'no:used as given'
run "a position with keys past the screen's corner is moved" 0 --position "$corner" --keys "ESC" -- \
    "out:^  the position \"${corner/|/\\|}\" was moved: from ${corner/|/\\|} to " \
    "out:^  at ${corner/|/\\|} its window would lie on the monitor 0, 0 to $screenw, $screenh .*, [0-9]+ of its 16 keys outside the work area: past the monitor's right and bottom edge" \
    'no:used as given'
run "a position with a -1 is not used: centred" 0 --position "200|-1" --keys "ESC" -- \
    'out:^  the position "200\|-1" was not used: the keypad is centred on the screen' \
    'no:moved|used as given'
run "no position: centred" 0 --keys "ESC" -- \
    'out:^  no position was set: centred on the screen' \
    'no:moved|used as given'
run "key names in any case, BS for <-; the screenshot named by its real path" 0 \
    --keys "5 6 bs ok" --shot "$shots/keypad.bmp" -- \
    'out:^  key <- +-> display "5"$' \
    'out:^Kvan_Numpad +-> "5" \(1 byte\): the entry, as OK hands it$' \
    'out:^Saved the open keypad, [0-9]+ by [0-9]+ pixels, to /' \
    "ends: pixels, to $work/$shots/keypad.bmp"
name="the screenshot's file"
if [ "$(head -c 2 "$work/$shots/keypad.bmp" 2>/dev/null)" = BM ]; then
    echo "ok   $name"
else
    fail "no BMP at $work/$shots/keypad.bmp"
fi
run "an unknown key is named, with the keys there are" 2 --keys "1 X OK" -- \
    'err:^keyvane-demo: --keys "1 X OK": unknown key "X"$' \
    'errs:the keys are 0 1 2 3 4 5 6 7 8 9 \. <- \+ - OK ESC, in any case.*BS for <-'
run "an unknown option is named" 2 --colour red -- "err:^keyvane-demo: unknown option '--colour'$"
run "a word that is no option is named" 2 red -- "err:^keyvane-demo: unexpected argument 'red'$"
run "an option without its value is named" 2 --position -- \
    "err:^keyvane-demo: option '--position' needs a value \(X\|Y\)$"
run "an option followed by another has no value" 2 --caption --keys "1 OK" -- \
    "err:^keyvane-demo: option '--caption' needs a value \(TEXT\)$"
run "empty keys are a wrong command line" 2 --keys "" -- 'err:^keyvane-demo: --keys "": no key in it'
run "keys of only spaces and commas too" 2 --keys " , " -- 'err:^keyvane-demo: --keys " , ": no key in it'
run "a caption the ANSI code page cannot hold is named" 2 --caption "Zoë 日本" -- \
    'err:^keyvane-demo: --caption "Zoë 日本": the plug-in takes text in the ANSI code page \([0-9]+\), which has no "日"$'
run "a plug-in that is not there is named by its real path" 1 --plugin "none.FMX" --keys "OK" -- \
    "errline:keyvane-demo: cannot load the plug-in, or find FMExternCallProc in it: $work/none.FMX"

# scripts/demo.sh's own errors, found before it sets up or builds.
command=("$root/scripts/demo.sh")
run "demo.sh names a --plugin file that is not there" 2 --plugin "none.FMX" -- \
    "err:^demo\.sh: --plugin 'none\.FMX': no such file$"
run "demo.sh names --plugin without its file" 2 --keys "1 OK" --plugin -- \
    "err:^demo\.sh: option '--plugin' needs a value \(FILE\)$"
run "demo.sh keeps --shot to itself" 2 --shot "x.bmp" -- "err:^demo\.sh: .*--shot is for keyvane-demo\.exe"

[ "$runs" -gt 0 ] || fail "no run"
if [ "$failed" -eq 0 ]; then
    echo "demo output: $runs runs, all as they should be"
fi
exit "$failed"
