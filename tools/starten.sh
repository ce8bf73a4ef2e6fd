#!/bin/sh
# Builds the program and starts it, on the client named (KUNDE.MA) if any.
set -e
cd "$(dirname "$0")/.."
sh tools/pakete.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target fibu
exec build/src/fibu "$@"
