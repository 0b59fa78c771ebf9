#!/usr/bin/env bash
# Makes the real logs under this folder again, and beside each LOG.log the findings the tool
# reports (LOG.expected: "folder<TAB>file<TAB>line<TAB>level letter<TAB>rule"), taken from the
# tool's own machine-readable form where it has one (gcc JSON, shellcheck JSON, pylint JSON,
# flake8's format option), else picked out of the log by a pattern for that one tool.
# The tools run in /tmp/vx-logs, so logs naming absolute paths name that folder.
#
# Made with (Debian 12): GNU Make 4.3, gcc 12.2.0, clang and clang-tidy 14.0.6, javac 17,
# shellcheck 0.9.0, pylint 2.16, flake8 5.0. None of them is needed to run the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=/tmp/vx-logs
rm -rf "$work" && mkdir -p "$work" && cp -r "$here/sources/." "$work/"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
mkdir -p "$here"/{make,gcc,clang,clang-tidy,javac,shellcheck,pylint,flake8}

# gcc's JSON diagnostics -> expected rows; $1 is the folder the paths are relative to in the log.
gcc_expected() {
  python3 -c '
import json, os, sys
folder = sys.argv[1]
letters = {"error": "h", "fatal error": "h", "warning": "m"}
for diagnostic in json.load(sys.stdin):
    if diagnostic["kind"] not in letters: continue
    where = diagnostic["locations"][0]["caret"]
    path = os.path.join(folder, where["file"]) if folder else where["file"]
    print("\t".join([os.path.dirname(path), os.path.basename(path), str(where["line"]),
                     letters[diagnostic["kind"]], diagnostic.get("option", "")]))' "$1"
}

# A make -w build in two folders: gcc warnings and notes in lib, warnings and an error in app.
(cd "$work/c" && make -w > "$here/make/build.log" 2>&1 || true)
{
  (cd "$work/c/lib" && gcc -Wall -Wextra -O2 -fdiagnostics-format=json -c util.c -o /dev/null 2>&1 >/dev/null || true) | gcc_expected "$work/c/lib"
  (cd "$work/c/app" && gcc -Wall -Wextra -O2 -I../lib -fdiagnostics-format=json -c main.c -o /dev/null 2>&1 >/dev/null || true) | gcc_expected "$work/c/app"
} > "$here/make/build.expected"

# gcc and clang run from the project folder on relative paths.
(cd "$work/c" && gcc -Wall -Wextra -O2 -Ilib -c lib/util.c app/main.c > "$here/gcc/gcc.log" 2>&1 || true)
(cd "$work/c" && for f in lib/util.c app/main.c; do
   gcc -Wall -Wextra -O2 -Ilib -fdiagnostics-format=json -c "$f" -o /dev/null 2>&1 >/dev/null || true
 done | python3 -c 'import json,sys; [print(json.dumps(d)) for line in sys.stdin for d in json.loads(line)]' \
   | python3 -c 'import json,sys; json.dump([json.loads(l) for l in sys.stdin], sys.stdout)' | gcc_expected "") \
  > "$here/gcc/gcc.expected"
rm -f "$work"/c/*.o

# Picks "file:line:col: (warning|error): text [rule]" rows out of a log (clang, clang-tidy).
bracket_expected() {
  sed -nE 's/^([^ :]+):([0-9]+):[0-9]+: (warning|error): .*$/\1\t\2\t\3\t&/p' "$1" | while IFS=$'\t' read -r path line kind whole; do
    rule=$(printf '%s' "$whole" | sed -nE 's/.* \[([^]]*)\]$/\1/p')
    letter=m; [ "$kind" = error ] && letter=h
    dir=$(dirname "$path"); [ "$dir" = . ] && dir=
    printf '%s\t%s\t%s\t%s\t%s\n' "$dir" "$(basename "$path")" "$line" "$letter" "$rule"
  done
}
(cd "$work/c" && clang -Wall -Wextra -O2 -Ilib -c lib/util.c app/main.c > "$here/clang/clang.log" 2>&1 || true)
bracket_expected "$here/clang/clang.log" > "$here/clang/clang.expected"
rm -f "$work"/c/*.o
(cd "$work/c" && clang-tidy --checks='-*,bugprone-*,cert-*,readability-*,clang-analyzer-*' lib/util.c app/main.c \
   -- -Ilib > "$here/clang-tidy/clang-tidy.log" 2>&1 || true)
bracket_expected "$here/clang-tidy/clang-tidy.log" > "$here/clang-tidy/clang-tidy.expected"

# javac with every lint warning: "File.java:LINE: warning: [lint] text" and plain errors.
(cd "$work/java" && javac -Xlint:all -d /tmp/vx-logs/classes org/example/App.java > "$here/javac/javac.log" 2>&1 || true)
sed -nE 's/^([^ :]+):([0-9]+): (warning|error): (\[([a-z]+)\])?.*$/\1\t\2\t\3\t\5/p' "$here/javac/javac.log" |
  while IFS=$'\t' read -r path line kind rule; do
    letter=m; [ "$kind" = error ] && letter=h
    printf '%s\t%s\t%s\t%s\t%s\n' "$(dirname "$path")" "$(basename "$path")" "$line" "$letter" "$rule"
  done > "$here/javac/javac.expected"

# shellcheck in gcc form; its JSON form names every finding (style and info are notes: no issue).
(cd "$work/sh" && shellcheck -f gcc deploy.sh > "$here/shellcheck/shellcheck.log" 2>&1 || true)
(cd "$work/sh" && shellcheck -f json deploy.sh || true) | python3 -c '
import json, sys
letters = {"error": "h", "warning": "m"}
for c in json.load(sys.stdin):
    if c["level"] in letters:
        print("\t".join(["", c["file"], str(c["line"]), letters[c["level"]], "SC%d" % c["code"]]))' \
  > "$here/shellcheck/shellcheck.expected"

# pylint's parseable form; its JSON form names every message.
(cd "$work/py" && pylint --output-format=parseable --score=n tool.py > "$here/pylint/pylint.log" 2>&1 || true)
(cd "$work/py" && pylint --output-format=json tool.py || true) | python3 -c '
import json, sys
letters = {"fatal": "h", "error": "h", "warning": "m", "convention": "l", "refactor": "l"}
for m in json.load(sys.stdin):
    rule = "%s(%s), %s" % (m["message-id"], m["symbol"], m["obj"])
    print("\t".join(["", m["path"], str(m["line"]), letters[m["type"]], rule]))' \
  > "$here/pylint/pylint.expected"

# flake8's default form, with the complexity check on; its format option names every code.
(cd "$work/py" && flake8 --max-complexity 3 tool.py > "$here/flake8/flake8.log" 2>&1 || true)
(cd "$work/py" && flake8 --max-complexity 3 --format='%(path)s	%(row)d	%(code)s' tool.py || true) |
  while IFS=$'\t' read -r path line code; do
    case "$code" in E*|F*) letter=h ;; W*) letter=m ;; *) letter=l ;; esac
    printf '\t%s\t%s\t%s\t%s\n' "${path#./}" "$line" "$letter" "$code"
  done > "$here/flake8/flake8.expected"
