#!/usr/bin/env bash
# Checks that tests/release/signed_plugin_loads.sh, ended in the middle of
# signing, leaves no process behind: ended by TERM, INT or HUP it ends its
# command-line scanner and the packaging run and fails; ended by KILL,
# which nothing can trap, its scanner stops by itself. The build is a
# stand-in with small files, openssl a stand-in that writes a key and a
# certificate in name only, and osslsigncode a stand-in that notes its
# process group and waits, so that each run is stopped while it signs. Each
# wait ends at its limit (signed_ended.signing, signed_ended.gone), and the
# whole run at signed_ended. VERSION_TEXT is the build's version, which
# the signing script is given as a build's test would give it.
#   signed_ended.sh VERSION_TEXT
set -euo pipefail
version=${1:?usage: signed_ended.sh VERSION_TEXT}
source "$(dirname "$0")/../../scripts/lib.sh"
kv_deadline "${KV_SECONDS[signed_ended]}"
gone=${KV_SECONDS[signed_ended.gone]}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/bin" "$work/bin" "$work/tmp"
head -c 4096 /dev/zero >"$work/build/bin/Keyvane.FMX"
cat >"$work/build/release.env" <<EOF
KV_PACKAGE_NAME=Keyvane-$version-win32
KV_PACKAGE_SIGNED_NAME=Keyvane-$version-win32-signed
KV_PACKAGE_DIR=$work/build/package
KV_PACKAGE_FILE=Keyvane.FMX=$work/build/bin/Keyvane.FMX
KV_PACKAGE_FILE=LICENSE=$KV_ROOT/LICENSE
KV_PACKAGE_FILE=README.txt=$KV_ROOT/packaging/README.txt.in
EOF
cat >"$work/bin/osslsigncode" <<'SH'
#!/usr/bin/env bash
ps -o pgid= -p $$ | tr -d ' ' >>"$KV_TEST_SIGNING"
exec sleep 300
SH
# The throwaway key and certificate need not be real here (and openssl
# need not be installed): files of the names and kinds that it writes.
cat >"$work/bin/openssl" <<'SH'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
    case $1 in
        -keyout) echo '-----BEGIN ENCRYPTED PRIVATE KEY-----' >"$2"; shift ;;
        -out) echo '-----BEGIN CERTIFICATE-----' >"$2"; shift ;;
    esac
    shift
done
SH
chmod +x "$work/bin/osslsigncode" "$work/bin/openssl"

# ended PID: whether process PID has ended; group_ended PGID: whether no
# process of that group runs.
ended() { ! kv_alive "$1"; }
group_ended() { ! kv_group_alive "$1"; }
# alive_in GROUP: the processes of GROUP still running, or "none" once none
# is, within signed_ended.gone seconds; what runs then is killed.
alive_in() {
    if kv_wait_until "$gone" group_ended "$1"; then
        echo none
    else
        ps -eo pid=,pgid=,stat=,args= | awk -v g="$1" '$2 == g && $3 !~ /^Z/' | tr '\n' ';'
        kill -KILL -- "-$1" 2>/dev/null || true
    fi
}
# end_script: the script, signalled, has ended (within signed_ended.gone
# seconds, else it is killed with its group): rc is its exit code.
end_script() {
    # (With the wait's own stderr bash's word of the job's end goes.)
    kv_wait_until "$gone" ended "$script" 2>/dev/null || kill -KILL -- "-$script" 2>/dev/null || true
    rc=0
    wait "$script" 2>/dev/null || rc=$?
}

for signal in TERM INT HUP KILL; do
    : >"$work/signing.$signal"
    # A group of its own, so that its scanner can be told by its group, and
    # INT is not ignored as it is in a background job without job control.
    set -m
    TMPDIR=$work/tmp PATH="$work/bin:$PATH" KV_TEST_SIGNING="$work/signing.$signal" \
        "$KV_ROOT/tests/release/signed_plugin_loads.sh" "$work/build" "$version" \
        >"$work/out.$signal" 2>&1 &
    script=$!
    set +m
    # It signs within seconds.
    kv_wait_until "${KV_SECONDS[signed_ended.signing]}" test -s "$work/signing.$signal" || true
    signing=$(head -n 1 "$work/signing.$signal")
    kv_check "$signal: the script was signing" yes "$([ -n "$signing" ] && echo yes || echo no)"
    if [ -z "$signing" ]; then
        # TERM, so that its bounded packaging run is ended too.
        kill -TERM "$script" 2>/dev/null || true
        end_script
        cat "$work/out.$signal"
        continue
    fi
    kill -s "$signal" "$script"
    end_script
    kv_check "$signal: exit code of the script" $((128 + $(kill -l "$signal"))) "$rc"
    kv_check "$signal: left of the script and its scanner" none "$(alive_in "$script")"
    if [ "$signal" = KILL ]; then
        # What no trap ran for: the packaging run, ended here by its group.
        kill -KILL -- "-$signing" 2>/dev/null || true
        kv_wait_until "$gone" group_ended "$signing" || true
    else
        kv_check "$signal: left of the packaging run" none "$(alive_in "$signing")"
    fi
done
exit $kv_failed
