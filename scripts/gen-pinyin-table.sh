#!/usr/bin/env bash
# Regenerates src/session/PinyinTable.cpp (the first-letter table of the
# pinyin sort) from ICU's Han-Latin transliterator. Development time only:
# the generated file is committed, so building needs neither ICU nor this.
# Needs g++, pkg-config and libicu-dev.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -std=c++17 -O1 "$root/scripts/gen-pinyin-table.cpp" -o "$work/gen" $(pkg-config --cflags --libs icu-i18n icu-uc)
"$work/gen" "$work/PinyinTable.cpp"
mv "$work/PinyinTable.cpp" "$root/src/session/PinyinTable.cpp"
echo "wrote src/session/PinyinTable.cpp"
