"""A module that pytest skips as a whole while collecting it."""
import pytest

pytest.skip("needs a GPU", allow_module_level=True)


def test_never_runs():
    pass
