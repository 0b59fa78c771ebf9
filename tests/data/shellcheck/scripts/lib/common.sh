#!/bin/bash
# Shared helpers; a few of them trip shellcheck.
log() {
    echo $@ >&2
}
count_lines() {
    cat "$1" | wc -l
}
check() {
    local status=$(run_check "$1")
    if [ $? -ne 0 ]; then
        log "failed: $status"
    fi
    echo "Let's see: $((1 + $2))"
    return 300
}
