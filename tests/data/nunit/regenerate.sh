#!/usr/bin/env bash
# Writes the NUnit fixture of this folder again with a real producer: jest with
# jest-nunit-reporter (versions in jest/package.json), installed for this run only. The tests
# read the checked-in output, so this runs only when the fixture should change (it needs node
# and npm).
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The run exits non-zero: some tests fail on purpose.
cp -r jest "$work/jest"
(cd "$work/jest" && npm install --silent --no-audit --no-fund >/dev/null && npx jest >/dev/null 2>&1 || true)
cp "$work/jest/jest-nunit.xml" jest/jest-nunit.xml
echo "fixtures written under $here"
