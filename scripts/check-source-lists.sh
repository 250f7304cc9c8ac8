#!/usr/bin/env bash
# The build lists its files by name: a source, test or benchmark that no
# CMakeLists.txt names would silently never be built or run. Prints every file
# that its folder's CMakeLists.txt does not name; exits 1 when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
found=0

# folder, the CMakeLists.txt that lists it, the files it must name
check() {
  local list="$1"
  shift
  for file in "$@"; do
    [ -e "$file" ] || continue
    local name="${file#"$(dirname "$list")"/}"
    # A test or benchmark is named without its extension.
    if ! grep -qwF -- "$name" "$list" && ! grep -qwF -- "${name%.cpp}" "$list"; then
      echo "$file: not named in $list"
      found=1
    fi
  done
}

for folder in shell i18n encoder engine intake cli integration/bus integration/tray; do
  check "$folder/CMakeLists.txt" "$folder"/*.cpp "$folder"/*.h
done
check ui/CMakeLists.txt ui/*.cpp ui/*.h ui/*.qrc ui/*/*.cpp ui/*/*.h
check tests/CMakeLists.txt tests/tst_*.cpp tests/support/*.h tests/support/*.cpp
check bench/CMakeLists.txt bench/bench_*.cpp
check Languages/CMakeLists.txt Languages/*.lng

exit $found
