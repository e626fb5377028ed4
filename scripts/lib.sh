# The helpers that the scripts in scripts/ and the test scripts in tests/
# share, sorted by concern, one file each in scripts/lib/; sourcing this
# file sources them all, and a script that needs one concern alone may
# source its file (each sources what it builds on).
#   lib/limits.sh    the time limits, from tests/limits.txt: KV_SECONDS[NAME],
#                    kv_seconds
#   lib/bounded.sh   the clock, bounded runs, steps and waits, deadlines,
#                    processes and their groups: kv_clock, kv_now,
#                    kv_deadline, kv_cut, kv_run_bounded, kv_step,
#                    kv_outcome, kv_wait_until, kv_on_exit, kv_alive,
#                    kv_group_alive, kv_end_group, kv_long_run_limit
#   lib/checks.sh    check lines and what they read: kv_check,
#                    kv_gtest_counts, kv_signature_verifies,
#                    kv_pe_sans_checksum
#   lib/build.sh     set-up, builds, copies of the sources and temporary
#                    folders: kv_setup, kv_configure, kv_build,
#                    kv_use_build, kv_jobs, kv_source_epoch, kv_copy_sources,
#                    kv_plain_tmp, kv_fuzz_targets
#   lib/usage.sh     a usage error: kv_usage_error
#   lib/wine.sh      wine and X: kv_wine_prepare, kv_wine_end,
#                    kv_wine_locale, kv_winpath, kv_headless, KV_WINE,
#                    KV_HEADLESS
for kv_lib in limits bounded checks build wine usage; do
    source "$(dirname "${BASH_SOURCE[0]}")/lib/$kv_lib.sh"
done
unset kv_lib
