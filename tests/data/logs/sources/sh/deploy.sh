#!/bin/sh
target=$1
files=$(ls $target/*.tar)
for f in $files; do
    cp $f /srv/release/
done
if [ $target == "prod" ]; then
    echo "deploying to `hostname`"
fi
cd /srv/release
read answer
echo $undefined_var
