#!/usr/bin/env bash
# Writes the TRX fixtures of this folder again with real producers: mocha with
# mocha-trx-reporter and jest with jest-trx-results-processor (versions in each package.json),
# installed for this run only. The tests read the checked-in output, so this runs only when a
# fixture should change (it needs node and npm).
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Both runs exit non-zero: some tests fail on purpose.
cp -r mocha "$work/mocha"
(cd "$work/mocha" && npm install --silent --no-audit --no-fund >/dev/null &&
  npx mocha --reporter mocha-trx-reporter --reporter-options output="$here/mocha/mocha.trx" test >/dev/null || true)

cp -r jest "$work/jest"
(cd "$work/jest" && npm install --silent --no-audit --no-fund >/dev/null && npx jest >/dev/null 2>&1 || true)
cp "$work/jest/jest.trx" jest/jest.trx
echo "fixtures written under $here"
