#!/bin/sh
# One regression run of a fuzz target:
#   regression.sh PROGRAMM KORPUS ARBEITSORDNER FUNDORDNER [OPTIONEN...]
# runs PROGRAMM over every seed of KORPUS and then for the inputs the
# OPTIONEN allow (-runs=N). New inputs land in ARBEITSORDNER, emptied
# first, so the corpus in the repository stays as it is; an input that
# crashes lands in FUNDORDNER and the run fails.
set -e
programm=$1 korpus=$2 arbeit=$3 funde=$4
shift 4
rm -rf "$arbeit"
mkdir -p "$arbeit" "$funde"
exec "$programm" -artifact_prefix="$funde/" "$@" "$arbeit" "$korpus"
