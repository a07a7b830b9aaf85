"""The common end of the checks that read a player run's log.

`run_log_check(name, check)` reads the log named on the command line as
lines without their surrounding white space, gives them to `check` (which
returns None when the run is right, else what is wrong), prints
"<name>: ok" or "<name>: <what is wrong>" and returns the exit status.
"""
import sys


def run_log_check(name, check):
    with open(sys.argv[1], encoding="utf-8", errors="replace") as log:
        lines = [line.strip() for line in log]
    problem = check(lines)
    print(name + ": " + (problem or "ok"))
    return 1 if problem else 0
