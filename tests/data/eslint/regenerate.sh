#!/usr/bin/env bash
# Writes eslint.xml again with eslint 8.57.0 (npm) and its checkstyle formatter over the sources
# under src/, and eslint.expected with the same findings from eslint's JSON formatter, one per
# line: file, line, severity word and rule (as the checkstyle `source`), tab-separated. eslint
# writes absolute paths, so it runs on a copy in a fixed folder, /tmp/eslint-fixture, that the
# tests take as the base path. Needs node and npm; the tests read the checked-in files.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
work=/tmp/eslint-fixture
rm -rf "$work" && mkdir -p "$work" && cp -r package.json .eslintrc.json src "$work/"
trap 'rm -rf "$work"' EXIT
cd "$work"
npm install --silent --no-audit --no-fund >/dev/null
npx eslint -f checkstyle src >"$here/eslint.xml" || true
npx eslint -f json src | python3 -c '
import json, sys
for f in json.load(sys.stdin):
    for m in f["messages"]:
        print("%s\t%d\t%s\teslint.rules.%s" % (f["filePath"], m["line"], ["off", "warning", "error"][m["severity"]], m["ruleId"]))
' >"$here/eslint.expected" || true
echo "written under $here"
