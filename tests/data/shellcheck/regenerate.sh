#!/usr/bin/env bash
# Writes shellcheck.xml again with shellcheck's checkstyle format (Debian 12: ShellCheck 0.9.0),
# and shellcheck.expected with the same findings from shellcheck's JSON output, one per line:
# file, line, level and rule (as the checkstyle `source`), tab-separated. The tests read the
# checked-in files, so this runs only when a fixture should change.
set -euo pipefail
cd "$(dirname "$0")/scripts"
shellcheck -f checkstyle deploy.sh lib/common.sh >../shellcheck.xml || true
shellcheck -f json1 deploy.sh lib/common.sh | python3 -c '
import json, sys
for c in json.load(sys.stdin)["comments"]:
    print("%s\t%d\t%s\tShellCheck.SC%d" % (c["file"], c["line"], c["level"], c["code"]))
' >../shellcheck.expected || true
echo "written under $(dirname "$PWD")"
