#!/usr/bin/env python3
"""blreport on the demo directory: its CSV read back by Python's csv module
and its JSON by the json module hold every issue, field for field alike;
without an account a private issue gives only its number, category, kind
and counts, and with --as (the password typed on a terminal, never echoed)
account 0 sees every issue whole. A Ctrl-C, hang-up or kill at the
password's prompt ends blreport as the signal would, its terminal's echo
back on.

    blreport_formats_test.py BLDEMO BLREPORT
"""
import csv
import fcntl
import io
import json
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import termios

FIELDS = ["number", "category", "author", "referee", "kind", "access", "start", "end",
          "settlement", "state", "verdict", "winning_outcome", "ayes", "nays", "pending",
          "outcome_votes", "question"]


def run(*command):
    done = subprocess.run(command, capture_output=True, timeout=60)
    if done.returncode != 0:
        sys.exit(f"FAIL: {' '.join(command)}: status {done.returncode}: {done.stderr!r}")
    return done.stdout.decode("utf-8")


def run_as(name, password, *command):
    """command with --as name on a terminal of its own, password typed at
    its prompt; answers its exit status, its standard output and what the
    terminal showed."""
    with tempfile.TemporaryFile() as out:
        pid, terminal = pty.fork()
        if pid == 0:
            os.dup2(out.fileno(), 1)
            os.execv(command[0], [command[0], "--as", name, *command[1:]])
        shown = b""
        while True:
            ready, _, _ = select.select([terminal], [], [], 30)
            if not ready:
                os.kill(pid, signal.SIGKILL)
                sys.exit(f"FAIL: {command} --as {name}: no end, showed {shown!r}")
            try:
                chunk = os.read(terminal, 4096)
            except OSError:  # the program ended: its terminal is gone
                chunk = b""
            if not chunk:
                break
            shown += chunk
            if shown.endswith(b"Password: "):
                os.write(terminal, password.encode() + b"\n")
        os.close(terminal)
        _, status = os.waitpid(pid, 0)
        out.seek(0)
        return os.waitstatus_to_exitcode(status), out.read().decode("utf-8"), shown.decode()


def ended_at_prompt(end, *command):
    """command with --as on a terminal of its own, ended by end(pid,
    terminal) at its password's prompt; answers its exit status and whether
    the terminal echoed at the prompt and after the end. The test keeps the
    terminal's slave side open, so that its settings outlive the program."""
    terminal, slave = os.openpty()
    pid = os.fork()
    if pid == 0:
        os.close(terminal)
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.execv(command[0], [command[0], "--as", *command[1:]])
    shown = b""
    while not shown.endswith(b"Password: "):
        ready, _, _ = select.select([terminal], [], [], 30)
        if not ready:
            os.kill(pid, signal.SIGKILL)
            sys.exit(f"FAIL: {command}: no prompt, showed {shown!r}")
        shown += os.read(terminal, 4096)
    echo_at_prompt = bool(termios.tcgetattr(slave)[3] & termios.ECHO)
    end(pid, terminal)
    _, status = os.waitpid(pid, 0)
    echo_after = bool(termios.tcgetattr(slave)[3] & termios.ECHO)
    os.close(slave)
    os.close(terminal)
    return os.waitstatus_to_exitcode(status), echo_at_prompt, echo_after


def check_signals_at_prompt(blreport, data):
    ends = [("Ctrl-C", signal.SIGINT, lambda pid, terminal: os.write(terminal, b"\x03")),
            ("SIGTERM", signal.SIGTERM, lambda pid, terminal: os.kill(pid, signal.SIGTERM)),
            ("SIGHUP", signal.SIGHUP, lambda pid, terminal: os.kill(pid, signal.SIGHUP))]
    for name, sig, end in ends:
        status, echo_at_prompt, echo_after = ended_at_prompt(end, blreport, "Ada", data)
        assert (status, echo_at_prompt, echo_after) == (-sig, False, True), \
            (name, status, echo_at_prompt, echo_after)


def optional_number(text):
    return int(text) if text else None


def main():
    bldemo, blreport = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as data:
        run(bldemo, data)
        anonymous = list(csv.DictReader(io.StringIO(run(blreport, data), newline="")))
        status, text, shown = run_as("ada admin", "ada", blreport, data)
        assert status == 0 and "ada" not in shown, (status, shown)
        rows = list(csv.DictReader(io.StringIO(text, newline="")))
        status, text, shown = run_as("Ada", "ada", blreport, "--json", data)
        assert status == 0, (status, shown)
        report = json.loads(text)
        status, text, shown = run_as("Ada", "wrong", blreport, data)
        assert status == 1 and text == "" and "ada" not in shown, (status, text, shown)
        check_signals_at_prompt(blreport, data)

    # Without an account, a private issue keeps all but its number,
    # category, kind and counts; a public one is as account 0 sees it.
    assert len(anonymous) == len(rows), (len(anonymous), len(rows))
    counts = ["number", "category", "kind", "ayes", "nays", "pending", "outcome_votes"]
    for seen, whole in zip(anonymous, rows):
        if "private" not in whole["access"]:
            assert seen == whole, (seen, whole)
            continue
        assert seen["access"] == "private", seen
        for name in FIELDS:
            if name not in counts + ["access"]:
                assert seen[name] == "", (name, seen)
            elif name != "access":
                assert seen[name] == whole[name], (name, seen, whole)
        assert whole["question"] and whole["author"], whole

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
    private = sum("private" in row["access"] for row in rows)
    assert private >= 2, private
    print(f"ok: {len(rows)} issues alike in CSV and JSON, {private} private kept private")


if __name__ == "__main__":
    main()
