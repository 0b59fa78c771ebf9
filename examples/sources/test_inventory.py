"""A small pytest module whose --junitxml output is one of the sample reports."""
import pytest


def stock(items):
    return sum(count for _, count in items)


def test_empty_stock():
    assert stock([]) == 0


def test_counts_items():
    assert stock([("bolt", 3), ("nut", 4)]) == 7


def test_counts_duplicates():
    assert stock([("bolt", 3), ("bolt", 3)]) == 3, "duplicates are merged"


@pytest.mark.skip(reason="warehouse API not available")
def test_remote_stock():
    pass


@pytest.mark.parametrize("items,total", [([("a", 1)], 1), ([("a", 1), ("b", 2)], 3)])
def test_parametrized(items, total):
    assert stock(items) == total


def test_errors_in_fixture(missing_fixture):
    pass
