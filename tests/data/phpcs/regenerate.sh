#!/usr/bin/env bash
# Writes phpcs.xml again with PHP_CodeSniffer (Debian 12: php-codesniffer 3.7.1), the PSR-12
# standard and the checkstyle report over the sources under src/, and phpcs.expected with the
# same findings from phpcs's CSV report, one per line: file, line, type and source, tab-separated.
# Paths are written relative to src/. The tests read the checked-in files, so this runs only
# when a fixture should change.
set -euo pipefail
cd "$(dirname "$0")/src"
phpcs --standard=PSR12 --report=checkstyle --basepath=. . >../phpcs.xml || true
phpcs --standard=PSR12 --report=csv --basepath=. . | python3 -c '
import csv, sys
rows = csv.reader(sys.stdin)
next(rows)
for row in rows:
    print("%s\t%s\t%s\t%s" % (row[0], row[1], row[3], row[5]))
' >../phpcs.expected || true
echo "written under $(dirname "$PWD")"
