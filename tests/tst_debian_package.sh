#!/usr/bin/env bash
# The Debian package of a built tree. cpack makes it in a temporary folder; its
# control fields and its files are checked with dpkg-deb, and the files compared
# with what `cmake --install --prefix /usr` installs; the unpacked programs run from
# where they were unpacked, with a user folder of their own; lintian finds no error.
# Skipped (exit 77) where dpkg-deb is missing.
# Usage: tst_debian_package.sh BUILD_DIR VERSION
set -uo pipefail
build="$(cd "$1" && pwd)"
version="$2"
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is missing: Debian packages are made and checked on Debian"
  exit 77
fi

work="$(mktemp -d)"
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect_equal() { [ "$2" = "$3" ] || fail "$1: '$2', expected '$3'"; }

# --- The package, made from the build as it stands.
if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack made no package"
  exit 1
fi
arch="$(dpkg --print-architecture)"
deb="$work/out/orvanta-converter_${version}-1_${arch}.deb"
if [ ! -f "$deb" ]; then
  ls "$work/out"
  echo "FAIL: no $(basename "$deb")"
  exit 1
fi

# --- Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
expect_equal Package "$(field Package)" orvanta-converter
expect_equal Version "$(field Version)" "${version}-1"
expect_equal Architecture "$(field Architecture)" "$arch"
expect_equal Section "$(field Section)" video
expect_equal Priority "$(field Priority)" optional
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is no name and address: $(field Maintainer)"
description="$(field Description)"
[ -n "$(head -n 1 <<<"$description")" ] || fail "no one-line description"
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "no long description"
depends="$(field Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')"
# Named by hand, and found by dpkg-shlibdeps in the programs' libraries.
for package in ffmpeg fonts-crosextra-carlito libqt6svg6 qt6-translations-l10n libqt6core6 libqt6widgets6 libc6; do
  grep -qx "$package" <<<"$depends" || fail "Depends lacks $package: $(field Depends)"
done

# --- Files: what cmake --install puts under /usr, plus the copyright file and the changelog.
if dpkg-deb --contents "$deb" | awk '$2 != "root/root"' | grep .; then
  fail "files not owned by root"
fi
dpkg-deb --extract "$deb" "$work/root" || fail "dpkg-deb could not unpack the package"
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
files() { (cd "$1" && find . ! -type d | sort); }
expected="$( (files "$work/installed"; printf '%s\n' ./usr/share/doc/orvanta-converter/copyright \
  ./usr/share/doc/orvanta-converter/changelog.Debian.gz) | sort)"
listed="$(files "$work/root")"
[ "$listed" = "$expected" ] ||
  fail "the package's files differ from cmake --install's (< package, > install):
$(diff <(echo "$listed") <(echo "$expected") | grep '^[<>]')"
for file in usr/share/man/man1/OrvantaConverter.1.gz usr/share/man/man1/orvanta-convert.1.gz \
  usr/share/applications/com.orvanta.FreeVideoConverter.desktop \
  usr/share/icons/hicolor/scalable/apps/com.orvanta.FreeVideoConverter.svg \
  usr/share/metainfo/com.orvanta.FreeVideoConverter.metainfo.xml \
  usr/lib/orvanta-converter/installed-copy usr/lib/orvanta-converter/Languages/English.lng; do
  [ -f "$work/root/$file" ] || fail "the package lacks /$file"
done
head -n 1 "$work/root/usr/share/doc/orvanta-converter/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"

# Links resolve inside the installed tree: the launchers into the program folder,
# files/ffmpeg to the encoder of the ffmpeg package.
resolved() { realpath -m "$(dirname "/$1")/$(readlink "$work/root/$1")"; }
for program in OrvantaConverter orvanta-convert; do
  expect_equal "/usr/bin/$program" "$(resolved "usr/bin/$program")" "/usr/lib/orvanta-converter/$program"
  [ -x "$work/root/usr/lib/orvanta-converter/$program" ] || fail "$program is not executable"
done
expect_equal files/ffmpeg "$(resolved usr/lib/orvanta-converter/files/ffmpeg)" /usr/bin/ffmpeg

# --- The manual page of the command-line tool names every option of its --help.
page="$(LC_ALL=C MANWIDTH=200 man -l "$work/root/usr/share/man/man1/orvanta-convert.1.gz" 2>&1)"
help="$("$build/bin/orvanta-convert" --help)"
for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
  grep -qe "$option" <<<"$page" || fail "man orvanta-convert does not name $option"
done
statuses="$(sed -n 's/^Exit status: //p' <<<"$help" | grep -oE '(^|, )[0-9]+ ' | tr -dc '0-9\n')"
[ -n "$statuses" ] || fail "orvanta-convert --help names no exit status"
exit_section="$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$page")"
for status in $statuses; do
  grep -qE "^ +$status +[a-z]" <<<"$exit_section" || fail "man orvanta-convert does not explain exit status $status"
done

# --- The unpacked programs run from the unpacked tree and write nothing there.
touch "$work/before-run"
sleep 1
launcher="$work/root/usr/bin/orvanta-convert"
case "$(realpath "$launcher")" in
  "$work/root/"*) ;;
  *) fail "the unpacked launcher leads out of the unpacked tree: $(realpath "$launcher")" ;;
esac
formats="$("$launcher" --list-formats 2>&1)" || fail "the unpacked orvanta-convert --list-formats failed: $formats"
expect_equal "unpacked orvanta-convert --list-formats" "$formats" "$("$build/bin/orvanta-convert" --list-formats)"

mkdir -p "$work/user/home" "$work/user/config" "$work/user/run"
chmod 700 "$work/user/run"
settings="$work/user/config/orvanta-converter/OrvantaConverter.xml"
env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen HOME="$work/user/home" \
  XDG_CONFIG_HOME="$work/user/config" XDG_RUNTIME_DIR="$work/user/run" \
  "$work/root/usr/bin/OrvantaConverter" >"$work/program.log" 2>&1 &
program_pid=$!
# The window stores its settings, the user's output folder among them, once it is up.
output_folder="<OutputFolder>$work/user/home/Videos/Converted Videos</OutputFolder>"
for _ in $(seq 100); do
  grep -qF "$output_folder" "$settings" 2>/dev/null && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.2
done
if ! kill -0 "$program_pid" 2>/dev/null; then
  fail "the unpacked OrvantaConverter ended at start: $(cat "$work/program.log")"
else
  grep -qF "$output_folder" "$settings" 2>/dev/null ||
    fail "the unpacked OrvantaConverter kept no settings in the user's folder: $(cat "$settings" 2>&1)"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null
fi
program_pid=""
written="$(find "$work/root" -newer "$work/before-run")"
[ -z "$written" ] || fail "the programs wrote into the installed tree: $written"

# --- lintian: no error. Its warnings are printed for the reader.
if ! command -v lintian >/dev/null; then
  fail "lintian is missing: scripts/setup.sh installs it"
elif ! lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
  fail "lintian found errors:
$(cat "$work/lintian.log")"
else
  cat "$work/lintian.log"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS: $(basename "$deb")"
