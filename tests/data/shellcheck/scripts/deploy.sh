#!/bin/sh
# Copies a build to a server; written with the mistakes shellcheck looks for.
. ./lib/common.sh

target=$1
files=$(ls build/*.tar.gz)
for f in $files; do
    scp $f "$target":/srv/releases
done
if [ $target == "production" ]; then
    echo "Deployed to `hostname`"
fi
cd /srv/releases
unused_setting=yes
read name
echo "done, $name"
[[ -n "$target" ]] && echo ok
