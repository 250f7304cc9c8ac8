#!/usr/bin/env bash
# Builds (scripts/build.sh) and makes the Debian package in build/, then prints the
# package's path on the last line: sudo apt install "$(scripts/package.sh | tail -n 1)".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
log="$(cd build && cpack -G DEB)"
printf '%s\n' "$log"
package="$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$log" | tail -n 1)"
[ -n "$package" ] || { echo "cpack named no package" >&2; exit 1; }
echo "$package"
