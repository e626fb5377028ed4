# The helpers that the scripts in scripts/ and the test scripts in tests/
# share, sorted by concern, one file each in scripts/lib/; sourcing this
# file sources them all, and a script that needs one concern alone may
# source its file (each sources what it builds on).
#   lib/checks.sh    check lines, steps, bounded waits, exit codes in
#                    words, and what they read: kv_check, kv_step,
#                    kv_status_said, kv_host_status_said, kv_wait_until,
#                    kv_on_exit, kv_signature_verifies, kv_pe_sans_checksum
#   lib/build.sh     set-up, builds, copies of the sources and temporary
#                    folders: kv_setup, kv_configure, kv_build,
#                    kv_use_build, kv_source_epoch, kv_copy_sources,
#                    kv_plain_tmp, kv_fuzz_targets
#   lib/usage.sh     a usage error: kv_usage_error
#   lib/wine.sh      wine and X: kv_wine_prepare (with wine-prefix.reg),
#                    kv_wine_end, kv_wine_locale, kv_winpath, kv_headless,
#                    kv_x, KV_WINE, KV_HEADLESS
for kv_lib in checks build wine usage; do
    source "$(dirname "${BASH_SOURCE[0]}")/lib/$kv_lib.sh"
done
unset kv_lib
