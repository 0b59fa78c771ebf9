#!/usr/bin/env bash
# Makes the coverage reports in this folder again with real producers. Not run by the tests;
# the files it writes are committed. Tools: gcc + gcovr 5.2 (Debian gcovr), coverage.py 6.5
# (Debian python3-coverage), c8 (npm, istanbul cobertura and clover reporters), JaCoCo 0.8.6
# (Debian libjacoco-java) with OpenJDK 17. The producers run in a fixed folder, so the source
# folders the reports name are the same each time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=/tmp/vorlandix-coverage-producers
rm -rf "$work" && mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# gcovr: C with branches, Cobertura XML.
cp -r "$here/c" "$work/c"
(cd "$work/c" && gcc --coverage -O0 -o calc main.c calc.c && ./calc >/dev/null &&
  gcovr --root . --branches --xml-pretty -o "$here/c/gcovr-cobertura.xml" &&
  gcovr --root . --branches > "$here/c/gcovr-summary.txt")

# coverage.py with branch coverage, Cobertura XML.
cp -r "$here/python" "$work/python"
(cd "$work/python" && /usr/bin/python3 -m coverage run --branch run_shapes.py &&
  /usr/bin/python3 -m coverage xml -o "$here/python/coverage.xml" --include=shapes.py &&
  /usr/bin/python3 -m coverage report --include=shapes.py > "$here/python/coverage-summary.txt")

# c8 (V8 coverage): Cobertura and Clover reporters.
cp -r "$here/js" "$work/js"
(cd "$work/js" && npm install --silent --no-save c8@10 >/dev/null &&
  npx c8 --reporter=cobertura --reporter=clover --reporter=text --include=lib.js node run.js > "$here/js/c8-summary.txt" &&
  cp coverage/cobertura-coverage.xml "$here/js/c8-cobertura.xml" && cp coverage/clover.xml "$here/js/c8-clover.xml")

# JaCoCo: agent while the program runs, then the report library writes the XML.
cp -r "$here/java" "$work/java"
jars=/usr/share/java
(cd "$work/java" && mkdir classes &&
  javac --release 11 -d classes src/demo/*.java &&
  printf 'Premain-Class: org.jacoco.agent.rt.internal.PreMain\nClass-Path: %s\n' \
    "$(for j in org.jacoco.agent.rt org.jacoco.core asm asm-commons asm-tree; do printf 'file:%s/%s.jar ' $jars $j; done)" > agent.mf &&
  jar cfm agent.jar agent.mf &&
  java -javaagent:agent.jar=destfile=jacoco.exec,includes=demo.* -cp classes demo.Text &&
  javac -cp "$jars/org.jacoco.core.jar:$jars/org.jacoco.report.jar" -d . Report.java &&
  java -cp ".:$jars/org.jacoco.core.jar:$jars/org.jacoco.report.jar:$jars/asm.jar:$jars/asm-commons.jar:$jars/asm-tree.jar" \
    Report jacoco.exec classes "$here/java/jacoco.xml" &&
  java -cp ".:$jars/org.jacoco.core.jar:$jars/org.jacoco.report.jar:$jars/asm.jar:$jars/asm-commons.jar:$jars/asm-tree.jar" \
    Report jacoco.exec classes "$here/java/jacoco-group.xml" modules)
