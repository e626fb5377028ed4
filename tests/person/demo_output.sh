#!/usr/bin/env bash
# What the demo host says, as a terminal shows it: one table of runs, each
# with its command line, the exit code it must give and what its output
# must and must not hold, and a few of scripts/demo.sh's own errors. Every
# run's output is UTF-8 with LF line ends and names no file by wine's
# drive letter; a run with a wrong command line
# exits 2 having printed nothing on stdout (no plug-in loaded, no keypad
# opened), its first line on stderr naming the program and the argument.
# Each run is ended past 30 s (a run takes 1 to 2 s, demo.sh's with its
# build that has nothing to do about 4 s); CTest bounds the whole.
#   demo_output.sh KEYVANE-DEMO.EXE VERSION
# Needs DISPLAY (the virtual screen) and WINEPREFIX (the build's prefix);
# ends that prefix's wine server when it is done. The demo loads the
# plug-in beside it, or the one KEYVANE_PLUGIN names.
set -euo pipefail
demo=${1:?usage: demo_output.sh keyvane-demo.exe VERSION}
# The version, as Kvan_Version answers it.
version=${2:?usage: demo_output.sh keyvane-demo.exe VERSION}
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

# The runs start in a folder of the test's own, with a space and a letter
# outside ASCII in a name below it: the screenshot is named from there.
work=$(mktemp -d)
trap 'kv_wine_end; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
cd "$work"
# The folder each run starts in.
from=$work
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

# One run's limit: a run that hangs is named by it, and the runs after it
# still run.
limit=30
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
# the folder $from); it must exit RC and pass each check, and every run the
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
    local seen=0
    (cd "$from" && exec timeout --verbose -k 5 "$limit" "${command[@]}" "${args[@]}" >>"$out" 2>"$err") ||
        seen=$?
    [ "$seen" = "$rc" ] || fail "expected exit $rc, got $(kv_host_status_said "$seen" "$limit")"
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
run "a position with a -1 for Y is not used: centred, and said why" 0 --position "200|-1" --keys "ESC" -- \
    'out:^  the position "200\|-1" was not used: a -1 leaves the keypad centred; it is centred on the screen \(' \
    'no:moved|used as'
run "a position with a -1 for X is not used: centred, and said why" 0 --position "-1|300" --keys "ESC" -- \
    'out:^  the position "-1\|300" was not used: a -1 leaves the keypad centred; it is centred on the screen \(' \
    'no:moved|used as'
# A position the plug-in reads other than it is written: the outcome is of
# the numbers read, and how each part reads follows.
run "a position that is no number is read as 0|0" 0 --position "abc" --keys "ESC" -- \
    'out:^The keypad stands at 0\|0, ' \
    'line:  the position "abc", read as 0|0, was used as read' \
    'line:  read so: X "abc" holds no number, so it is 0; there is no "|", so Y is 0' \
    'no:used as given'
run "a position with a comma for the bar is read as X|0" 0 --position "120,80" --keys "ESC" -- \
    'out:^The keypad stands at 120\|0, ' \
    'line:  the position "120,80", read as 120|0, was used as read' \
    'line:  read so: X "120,80" is read up to its first character that is no digit: 120; there is no "|", so Y is 0' \
    'no:used as given'
run "a position with blanks and a plus sign is read as its numbers" 0 --position " +120|80x" --keys "ESC" -- \
    'out:^The keypad stands at 120\|80, ' \
    'line:  the position " +120|80x", read as 120|80, was used as read' \
    'line:  read so: X " +120" is 120; Y "80x" is read up to its first character that is no digit: 80' \
    'no:used as given'
run "a position past the 32-bit range is read at its end, then moved" 0 --position "99999999999|5" --keys "ESC" -- \
    'out:^  the position "99999999999\|5", read as 2147483647\|5, was moved: from 2147483647\|5 to -?[0-9]+\|-?[0-9]+$' \
    'line:  read so: X "99999999999" lies past the 32-bit range, so it is 2147483647' \
    'no:used as'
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
run "an unknown option is named, and where the usage is" 2 --colour red -- \
    "err:^keyvane-demo: unknown option '--colour'$" "errline:Try 'keyvane-demo --help'."
# demo.sh runs the demo host naming itself, so that a value the host
# refuses sends the user to demo.sh's usage, which does not offer --shot.
command=(env KEYVANE_DEMO_CALLER=demo.sh "${command[@]}")
run "an unknown key is named, with the usage of the script that ran the demo" 2 --keys "1 X OK" -- \
    'err:^keyvane-demo: --keys "1 X OK": unknown key "X"$' "errline:Try 'demo.sh --help'."
command=("${command[@]:2}")
run "the version is the project's" 0 --version -- "line:keyvane-demo (Keyvane) $version"
run "a word that is no option is named" 2 red -- "err:^keyvane-demo: unexpected argument 'red'$"
run "an option without its value is named" 2 --position -- \
    "err:^keyvane-demo: option '--position' needs a value \(X\|Y\)$"
run "an option followed by another has no value" 2 --caption --keys "1 OK" -- \
    "err:^keyvane-demo: option '--caption' needs a value \(TEXT\)$"
run "empty keys are a wrong command line" 2 --keys "" -- 'err:^keyvane-demo: --keys "": no key in it'
run "keys of only spaces and commas too" 2 --keys " , " -- 'err:^keyvane-demo: --keys " , ": no key in it'
run "a caption the ANSI code page cannot hold is named" 2 --caption "Zoë 日本" -- \
    'err:^keyvane-demo: --caption "Zoë 日本": the plug-in takes text in this machine'"'"'s ANSI code page \([0-9]+\), which has no "日" \(a Windows set to another code page, [0-9]+ say, may have it\)$'
run "a plug-in that is not there is named by its real path" 1 --plugin "none.FMX" --keys "OK" -- \
    "errline:keyvane-demo: cannot load the plug-in, or find FMExternCallProc in it: $work/none.FMX"

# scripts/demo.sh's own errors, found before it sets up or builds (--help,
# --version and an unknown option as every user script answers them:
# scripts.conventions).
command=("$root/scripts/demo.sh")
run "demo.sh names a --plugin file that is not there" 2 --plugin "none.FMX" -- \
    "err:^demo\.sh: --plugin 'none\.FMX': no such file$"
run "demo.sh names --plugin without its file" 2 --keys "1 OK" --plugin -- \
    "err:^demo\.sh: option '--plugin' needs a value \(FILE\)$"
run "demo.sh keeps --shot to itself" 2 --shot "x.bmp" -- "err:^demo\.sh: .*--shot is for keyvane-demo\.exe"
run "demo.sh names --caption followed by another option" 2 --caption --keys "1 OK" -- \
    "err:^demo\.sh: option '--caption' needs a value \(TEXT\)$"
run "demo.sh --help offers only what it takes" 0 --help -- \
    'out:^usage: scripts/demo\.sh ' 'out:^  --position X\|Y' 'no:--shot'

# demo.sh run for real, building this tree as it is configured: the
# screenshot's path it prints is one that exists from the folder it was run
# in, below this tree (a relative path) or outside it.
export KEYVANE_BUILD
KEYVANE_BUILD=$(cd "$(dirname "$demo")/.." && pwd)
mkdir "$work/elsewhere"
for from in "$work/elsewhere" "$(dirname "$KEYVANE_BUILD")"; do
    where="a folder outside the tree"
    [ "$from" != "$(dirname "$KEYVANE_BUILD")" ] || where="the tree's parent folder"
    run "demo.sh run from $where names its screenshot" 0 --keys "1 OK" -- \
        'out:^The screenshot as PNG: .*keypad\.png$'
    shot=$(sed -n 's/^The screenshot as PNG: //p' "$out")
    name="the screenshot demo.sh names, from $where"
    if [ -n "$shot" ] && (cd "$from" && [ "$(head -c 4 "$shot" 2>/dev/null | tail -c 3)" = PNG ]); then
        echo "ok   $name: $shot"
    else
        fail "no PNG at \"$shot\" from $from"
    fi
done
from=$work

[ "$runs" -gt 0 ] || fail "no run"
if [ "$failed" -eq 0 ]; then
    echo "demo output: $runs runs, all as they should be"
else
    echo "demo output: what each run must print is its row in tests/person/demo_output.sh"
fi
exit "$failed"
