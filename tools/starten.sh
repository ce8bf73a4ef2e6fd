#!/bin/sh
# Builds the program and starts it on the client named (KUNDE.MA); without
# one, on a demo client (made once in ~/.local/share/fibu/Demo).
set -e
cd "$(dirname "$0")/.."
sh tools/pakete.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target fibu
if [ $# -eq 0 ]; then
    demo="${XDG_DATA_HOME:-$HOME/.local/share}/fibu/Demo"
    [ -f "$demo/Demo.MA" ] || build/src/fibu --demo "$demo"
    set -- "$demo/Demo.MA"
fi
exec build/src/fibu "$@"
