"""Small pytest module whose JUnit XML output is checked in (see ../../regenerate.sh)."""
import sys
import time

import pytest


def test_passes():
    assert 1 + 1 == 2


def test_fails():
    values = [1, 2, 3]
    assert len(values) == 4


def test_prints_and_fails():
    print("some output")
    print("to stderr", file=sys.stderr)
    raise ValueError("bad input")


@pytest.fixture
def broken_fixture():
    raise RuntimeError("fixture exploded")


def test_fixture_error(broken_fixture):
    pass


@pytest.mark.skip(reason="not today")
def test_skipped():
    pass


@pytest.mark.xfail(reason="known bug")
def test_expected_failure():
    assert False


@pytest.mark.xfail(reason="fixed meanwhile")
def test_unexpected_pass():
    pass


def test_records_property(record_property):
    record_property("ticket", "VX-7")
    time.sleep(0.06)


class TestGroup:
    def test_method(self):
        assert "abc".upper() == "ABC"

    @pytest.mark.parametrize("n", [1, 2])
    def test_param(self, n):
        assert n < 2
