#!/bin/sh
# Builds everything and runs every test: once as built, once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, and then the fuzz targets
# of the core (clang, libFuzzer) over their corpus for a fixed number of
# inputs; a finding fails the run.
set -e
cd "$(dirname "$0")/.."
sh tools/pakete.sh poppler-utils clang-14 libfuzzer-14-dev clang-format desktop-file-utils appstream shared-mime-info man-db
JOBS=$(nproc)

echo "== Form des Codes und Aufbau =="
# Every source file as .clang-format has it, and the README's overview
# names every folder of src/.
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run --Werror
sh tools/aufbau.sh

echo "== Bauen und testen =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS"

echo "== Bauen und testen mit AddressSanitizer und UndefinedBehaviorSanitizer =="
cmake -S . -B build-sanitizer -DCMAKE_BUILD_TYPE=Debug -DFIBU_SANITIZE=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-sanitizer -j"$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitizer --output-on-failure -j"$JOBS"

echo "== Fuzz-Ziele mit AddressSanitizer und UndefinedBehaviorSanitizer =="
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIBU_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-fuzz -j"$JOBS"
ctest --test-dir build-fuzz --output-on-failure -j"$JOBS"
