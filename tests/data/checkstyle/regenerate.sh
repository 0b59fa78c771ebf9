#!/usr/bin/env bash
# Writes the checkstyle fixtures again with Debian's checkstyle (Debian 12: 8.36.1) over the
# sources under src/: sun.xml and google.xml with the two configurations that come with
# checkstyle, mixed.xml with mixed_checks.xml (checks at every severity). Beside each, NAME.expected
# holds the same findings from checkstyle's plain format, one per line: file, line, severity and
# rule, tab-separated. Checkstyle writes absolute paths, so it runs on a copy in a fixed folder,
# /tmp/checkstyle-fixture, that the tests take as the base path. The tests read the checked-in
# files, so this runs only when a fixture should change.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
work=/tmp/checkstyle-fixture
rm -rf "$work" && mkdir -p "$work" && cp -r src "$work/"
trap 'rm -rf "$work"' EXIT
cd "$work"
for config in sun:/sun_checks.xml google:/google_checks.xml mixed:"$here/mixed_checks.xml"; do
  name=${config%%:*}
  checkstyle -c "${config#*:}" -f xml src >"$here/$name.xml" || true
  checkstyle -c "${config#*:}" -f plain src | python3 -c '
import re, sys
for line in sys.stdin:
    m = re.match(r"^\[(ERROR|WARN|INFO)\] (.+?):(\d+)(?::\d+)?: .* \[(\w+)\]$", line.rstrip("\n"))
    if m:
        print("%s\t%s\t%s\t%s" % (m.group(2), m.group(3), m.group(1), m.group(4)))
' >"$here/$name.expected" || true
done
echo "written under $here"
