#!/usr/bin/env python3
"""Counts the cases of JUnit reports, as ctest --output-junit and
GoogleTest's GTEST_OUTPUT=xml write them.

    junit_counts.py REPORT...

Prints "PASSED FAILED SKIPPED" over all the reports. A case counts as
skipped only where the test itself said so (ctest's SKIP_RETURN_CODE or
SKIP_REGULAR_EXPRESSION, GoogleTest's GTEST_SKIP): ctest also marks a
test that never ran because its fixture's set-up failed as skipped, and
that is a failure. A report that is missing or cannot be read fails the
run, naming it.
"""
import sys
import xml.etree.ElementTree as ET

passed = failed = skipped = 0
for report in sys.argv[1:]:
    try:
        root = ET.parse(report).getroot()
    except (OSError, ET.ParseError) as e:
        sys.exit(f"junit_counts.py: cannot read the report {report}: {e}")
    for case in root.iter("testcase"):
        skip = case.find("skipped")
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        elif skip is not None:
            message = skip.get("message", "")
            ctest_skip = message.startswith(("SKIP_RETURN_CODE", "SKIP_REGULAR_EXPRESSION"))
            # GoogleTest writes result="skipped" on a case that called GTEST_SKIP.
            if ctest_skip or case.get("result") == "skipped":
                skipped += 1
            else:
                failed += 1
        elif case.get("status") in ("notrun", "disabled"):
            failed += 1
        else:
            passed += 1
print(passed, failed, skipped)
