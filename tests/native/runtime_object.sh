#!/usr/bin/env bash
# Checks the native copy of the plug-in's memory and string functions that
# runtime_tests.cpp tests: the renaming reached the four definitions and
# nothing else (so the C library's functions still serve the test program),
# and the object calls nothing (the attributes that keep a compiler from
# turning a copy or fill loop into a call still apply under the new names).
#   runtime_object.sh OBJECT
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
[ $# -eq 1 ] || { echo "usage: runtime_object.sh OBJECT" >&2; exit 2; }
object=$1
defined=$(nm -g --defined-only "$object" | awk '{ print $NF }' | sort | tr '\n' ' ')
kv_check "functions defined" "KvRuntimeMemchr KvRuntimeMemcpy KvRuntimeMemset KvRuntimeStrlen " \
    "$defined"
called=$(nm -u "$object" | awk '{ print $NF }' | sort | tr '\n' ' ')
kv_check "symbols called" "" "$called"
exit $kv_failed
