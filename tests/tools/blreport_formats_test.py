#!/usr/bin/env python3
"""blreport on the demo directory: its CSV read back by Python's csv module
and its JSON by the json module hold every issue, field for field alike.

    blreport_formats_test.py BLDEMO BLREPORT
"""
import csv
import io
import json
import subprocess
import sys
import tempfile

FIELDS = ["number", "category", "author", "referee", "kind", "access", "start", "end",
          "settlement", "state", "verdict", "winning_outcome", "ayes", "nays", "pending",
          "outcome_votes", "question"]


def run(*command):
    done = subprocess.run(command, capture_output=True, timeout=60)
    if done.returncode != 0:
        sys.exit(f"FAIL: {' '.join(command)}: status {done.returncode}: {done.stderr!r}")
    return done.stdout.decode("utf-8")


def optional_number(text):
    return int(text) if text else None


def main():
    bldemo, blreport = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as data:
        run(bldemo, data)
        rows = list(csv.DictReader(io.StringIO(run(blreport, data), newline="")))
        report = json.loads(run(blreport, "--json", data))

    assert rows and list(rows[0].keys()) == FIELDS, list(rows[0].keys())
    issues = report["issues"]
    assert len(rows) == len(issues) == 11, (len(rows), len(issues))
    assert len(report["as_of"]) == 13

    for row, issue in zip(rows, issues):
        for name in ["category", "author", "referee", "kind", "access", "start", "end",
                     "settlement", "state", "question"]:
            assert row[name] == issue[name], (name, row, issue)
        for name in ["number", "winning_outcome", "ayes", "nays", "pending"]:
            assert optional_number(row[name]) == issue[name], (name, row, issue)
        assert (row["verdict"] or None) == issue["verdict"], (row, issue)
        votes = [int(v) for v in row["outcome_votes"].split()]
        assert votes == issue["outcome_votes"], (row, issue)
        if issue["kind"] == "selection":
            assert issue["ayes"] is None and len(votes) >= 2, issue
        else:
            assert votes == [] and issue["ayes"] is not None, issue

    states = {issue["state"] for issue in issues}
    verdicts = {issue["verdict"] for issue in issues}
    assert states == {"upcoming", "open", "closed", "settled"}, states
    assert verdicts == {None, "ayes", "nays", "canceled", "outcome"}, verdicts
    # A question with commas survives the quoting.
    assert any("," in issue["question"] for issue in issues)
    print(f"ok: {len(rows)} issues alike in CSV and JSON")


if __name__ == "__main__":
    main()
