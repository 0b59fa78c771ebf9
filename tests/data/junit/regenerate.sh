#!/usr/bin/env bash
# Writes the JUnit fixtures of this folder again with the real producers: GoogleTest, CTest,
# pytest and mocha with mocha-junit-reporter. The tests read the checked-in output, so this runs
# only when a fixture should change (it needs g++, libgtest-dev, cmake, python3-pytest and npm).
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# GoogleTest: exits non-zero because some tests fail on purpose.
g++ -std=c++17 -O0 gtest/sample_gtest.cc -o "$work/sample_gtest" -lgtest -lgtest_main -pthread
"$work/sample_gtest" --gtest_output="xml:$here/gtest/gtest.xml" >/dev/null || true

# CTest's own JUnit output.
cmake -S ctest -B "$work/ctest" >/dev/null
ctest --test-dir "$work/ctest" --output-junit "$here/ctest/ctest.xml" >/dev/null 2>&1 || true

# pytest, in both JUnit families, and a run over the whole folder, where one module cannot be
# imported and one is skipped while collected.
pytest=(python3 -m pytest)
[ -x /usr/bin/pytest-3 ] && pytest=(/usr/bin/pytest-3)
(cd pytest && "${pytest[@]}" -q -p no:cacheprovider tests/test_sample.py --junitxml=pytest.xml >/dev/null || true)
(cd pytest && "${pytest[@]}" -q -p no:cacheprovider -o junit_family=xunit1 -o junit_logging=all tests/test_sample.py \
  --junitxml=pytest-xunit1.xml >/dev/null || true)
cp pytest/tests/test_collect_error.py.txt pytest/tests/test_collect_error.py
(cd pytest && "${pytest[@]}" -q -p no:cacheprovider tests --junitxml=collection.xml >/dev/null || true)
rm -f pytest/tests/test_collect_error.py

# mocha with mocha-junit-reporter, installed for this run only.
cp -r mocha "$work/mocha"
(cd "$work/mocha" && npm install --silent --no-audit --no-fund >/dev/null &&
  MOCHA_FILE="$here/mocha/mocha.xml" npx mocha --reporter mocha-junit-reporter test >/dev/null || true)
echo "fixtures written under $here"
