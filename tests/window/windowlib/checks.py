"""A window test's failure: what a case checks that does not hold."""


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)
