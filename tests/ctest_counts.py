#!/usr/bin/env python3
"""Counts one preset's CTest results from the JUnit file ctest wrote
(--output-junit) and says why each group of skipped tests was skipped:
    tests/ctest_counts.py JUNIT PRESET
It prints one line for each reason tests were skipped for, with the groups
it skipped (the tests that share a name up to the last dot) and the reason
(the first line a test printed that starts with "skipped:"; a test that
gave none, as one that reads the verdict of its tier's run, has the first
reason its group gave), then "failed NAME" for each test that failed,
then "counts PASSED FAILED SKIPPED" for run_all.
A test skipped by its own return code counts as skipped; one that could not
run because the test it depends on failed counts as failed, as CTest has it.
"""
import sys
import xml.etree.ElementTree as ElementTree


def reason_of(case):
    for line in (case.findtext("system-out") or "").splitlines():
        if line.startswith("skipped:"):
            return line[len("skipped:"):].strip()
    return None


def main():
    path, preset = sys.argv[1], sys.argv[2]
    passed = 0
    failed = []
    groups = {}
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        status = case.get("status")
        skipped = case.find("skipped")
        if status == "run":
            passed += 1
        elif status in ("notrun", "disabled") and skipped is not None and \
                skipped.get("message") != "Fixture dependency failed":
            group = case.get("name").rpartition(".")[0] or case.get("name")
            groups.setdefault(group, []).append(
                (reason_of(case), skipped.get("message") or "no reason given"))
        else:
            failed.append(case.get("name"))
    # Groups skipped for the same reason share a line, and a group
    # skipped for several has a line for each.
    by_reason = {}
    for group, given in groups.items():
        own = [reason for reason, _ in given if reason is not None]
        shared = own[0] if own else given[0][1]
        reasons = [reason or shared for reason, _ in given]
        for reason in dict.fromkeys(reasons):
            by_reason.setdefault(reason.rstrip(":"), []).append((group, reasons.count(reason)))
    for reason, named in by_reason.items():
        count = sum(size for _, size in named)
        names = ", ".join(f"{group}.*" for group, _ in named)
        print(f"== {preset}: {count} skipped ({names}): {reason}")
    for name in failed:
        print(f"failed {name}")
    print(f"counts {passed} {len(failed)} {sum(len(r) for r in groups.values())}")


if __name__ == "__main__":
    main()
