#!/usr/bin/env bash
# Writes cppcheck.xml again from the sources under src/ with cppcheck (Debian 12: 2.10), every
# check on, inconclusive findings included, and cppcheck.expected with the same findings in
# cppcheck's own text template, one per line: file, line, severity and id, tab-separated (a
# finding without a file, written "nofile" and line 0 there, gets an empty file and line).
# The tests read the checked-in files, so this runs only when a fixture should change.
set -euo pipefail
cd "$(dirname "$0")"
options=(--enable=all --inconclusive --platform=unix64)
cppcheck --xml "${options[@]}" src 2>cppcheck.xml >/dev/null
cppcheck "${options[@]}" --template='{file}	{line}	{severity}	{id}' src 2>&1 >/dev/null |
  sed 's/^nofile\t0\t/\t\t/' >cppcheck.expected
echo "written under $(pwd)"
