#!/usr/bin/env bash
# Writes CTest's own dashboard results again: `ctest -T Test` on the project in project/ (CTest
# 3.25), once as CTest writes it by default (output Base64 of a zlib stream) and once with
# --no-compress-output. Each run leaves Testing/<tag>/Test.xml in its build folder; the folder
# holding Testing/ is what a test's Path is relative to, so the copies keep that shape. Some tests
# fail, crash or time out on purpose.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for variant in compressed plain; do
  cmake -S project -B "$work/$variant" >/dev/null
  args=(-T Test)
  [ "$variant" = plain ] && args+=(--no-compress-output)
  (cd "$work/$variant" && ctest "${args[@]}" >/dev/null 2>&1 || true)
  rm -rf "$variant"
  tag=$(head -n 1 "$work/$variant/Testing/TAG")
  mkdir -p "$variant/Testing/$tag"
  cp "$work/$variant/Testing/$tag/Test.xml" "$variant/Testing/$tag/Test.xml"
done
echo "fixtures written under $here"
