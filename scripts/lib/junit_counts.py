#!/usr/bin/env python3
"""Counts the cases of JUnit reports, as ctest --output-junit and
GoogleTest's GTEST_OUTPUT=xml write them.

    junit_counts.py REPORT...
    junit_counts.py --failed REPORT...

Prints "PASSED FAILED SKIPPED" over all the reports; with --failed, the
name of each case that failed instead, one a line, as "Suite.Case" for a
GoogleTest case and as the test's name for a CTest test. A case counts as
skipped only where the test itself said so (ctest's SKIP_RETURN_CODE or
SKIP_REGULAR_EXPRESSION, GoogleTest's GTEST_SKIP): ctest also marks a
test that never ran because its fixture's set-up failed as skipped, and
that is a failure. A report that is missing or cannot be read fails the
run, naming it.
"""
import sys
import xml.etree.ElementTree as ET


def outcome(case):
    """"passed", "failed" or "skipped", as the counts take it."""
    if case.find("failure") is not None or case.find("error") is not None:
        return "failed"
    skip = case.find("skipped")
    if skip is not None:
        message = skip.get("message", "")
        ctest_skip = message.startswith(("SKIP_RETURN_CODE", "SKIP_REGULAR_EXPRESSION"))
        # GoogleTest writes result="skipped" on a case that called GTEST_SKIP.
        if ctest_skip or case.get("result") == "skipped":
            return "skipped"
        return "failed"
    if case.get("status") in ("notrun", "disabled"):
        return "failed"
    return "passed"


def name(case):
    """ctest writes the test's name as its class too; GoogleTest the suite."""
    test, suite = case.get("name", "?"), case.get("classname", "")
    return f"{suite}.{test}" if suite and suite != test else test


args = sys.argv[1:]
list_failed = bool(args) and args[0] == "--failed"
if list_failed:
    args = args[1:]
counts = {"passed": 0, "failed": 0, "skipped": 0}
for report in args:
    try:
        root = ET.parse(report).getroot()
    except (OSError, ET.ParseError) as e:
        sys.exit(f"junit_counts.py: cannot read the report {report}: {e}")
    for case in root.iter("testcase"):
        seen = outcome(case)
        counts[seen] += 1
        if list_failed and seen == "failed":
            print(name(case))
if not list_failed:
    print(counts["passed"], counts["failed"], counts["skipped"])
