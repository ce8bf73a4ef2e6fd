#!/bin/sh
# Fails when a folder of src/ is missing from the README's "Aufbau", or the
# README names one that does not exist: the overview a newcomer reads
# first stays true.
set -e
cd "$(dirname "$0")/.."
genannt=$(awk '
    /^## Aufbau/ { drin = 1; next }
    drin && /^## / { exit }
    drin && /^src\/(kern|fenster)\// { split($1, t, "/"); baum = "src/" t[2]; next }
    drin && /^[a-z]/ { baum = "" }
    drin && baum != "" && /^  [a-z]+\// { split($1, n, "/"); print baum "/" n[1] }
' README.md | sort)
vorhanden=$(find src/kern src/fenster -mindepth 1 -maxdepth 1 -type d | sort)
if [ "$genannt" != "$vorhanden" ]; then
    echo "README, Abschnitt \"Aufbau\": die Ordner unter src/ stimmen nicht mit den genannten überein." >&2
    echo "Genannt, aber nicht vorhanden:" >&2
    echo "$genannt" | grep -vxF "$vorhanden" >&2 || true
    echo "Vorhanden, aber nicht genannt:" >&2
    echo "$vorhanden" | grep -vxF "$genannt" >&2 || true
    exit 1
fi
