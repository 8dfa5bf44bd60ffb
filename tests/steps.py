# SPDX-License-Identifier: MIT
"""Runs a test script's tests one after another: each in a fresh setting, a
PASS or FAIL line for each (a failure never stops the rest) and a count at
the end. The script ends with status 1 when any test failed."""
import contextlib
import sys
import time


class Failure(Exception):
    pass


def check(condition, message):
    """Fails the running test with `message` unless `condition` holds."""
    if not condition:
        raise Failure(message)


def run_tests(tests, setting=contextlib.nullcontext):
    """tests: functions, or (name, function) pairs. setting(): a context
    manager entered around each test; what it yields, when not None, is
    handed to the test."""
    failed = 0
    started = time.monotonic()
    for test in tests:
        name, function = test if isinstance(test, tuple) else (test.__name__, test)
        test_started = time.monotonic()
        try:
            with setting() as given:
                function() if given is None else function(given)
            print(f"PASS {name} ({time.monotonic() - test_started:.1f} s)")
        except Exception as error:  # report every kind of failure, go on with the rest
            failed += 1
            print(f"FAIL {name}: {error}")
    print(f"{len(tests) - failed} passed, {failed} failed in {time.monotonic() - started:.1f} s")
    sys.exit(1 if failed else 0)
