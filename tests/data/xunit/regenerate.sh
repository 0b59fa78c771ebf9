#!/usr/bin/env bash
# Writes the xUnit fixtures of this folder again with real producers: mocha with
# mocha-xunit-reporter 2.3.0 and jest 29.7 with jest-xunit 1.0.11 (written with node 20 and
# npm 11). The tests read the checked-in output, so this runs only when a fixture should change.
# Both runs fail on purpose: some tests fail.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -r mocha "$work/mocha"
(cd "$work/mocha" && npm install --silent --no-audit --no-fund >/dev/null &&
  MOCHA_FILE="$here/mocha/mocha.xml" npx mocha --reporter mocha-xunit-reporter test >/dev/null 2>&1 || true)

cp -r jest "$work/jest"
rm -f "$work/jest/jest.xml"
(cd "$work/jest" && npm install --silent --no-audit --no-fund >/dev/null && npx jest >/dev/null 2>&1 || true)
cp "$work/jest/out/jest.xml" jest/jest.xml
echo "fixtures written under $here"
