#!/usr/bin/env bash
# Package tests: what the program installs and the Debian package made of it.
#
#   tests/package/run_package_tests.sh [PACKAGE_BUILD_DIR]
#
# 1. tools/package.sh builds the .deb (in PACKAGE_BUILD_DIR, default
#    build/package); lintian finds no error in it (its warnings are shown).
# 2. The committed icons are what the program's picture gives now.
# 3. The package holds exactly the files in installed_files.txt, all under
#    /usr; the desktop entry passes desktop-file-validate, the metainfo
#    appstreamcli validate --no-net, the manual page man -l with no warning;
#    the changelog, the metainfo and the manual page carry the version.
# 4. Extracted with dpkg-deb -x: the desktop entry's Exec line runs
#    --version; --video finds the program that makes videos; the binary
#    opens its window under Xvfb, with the X11 class that the entry's
#    StartupWMClass names, and ends with code 0 when the window is closed.
# 5. cmake --install --prefix HOME/.local: the same files under that prefix,
#    a menu entry whose Exec line names the program by its full path, and
#    --video there too.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build=${1:-build/package}
cd "$repo"
work=$(mktemp -d)
failures=0
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The files (not folders) under folder $1, as absolute paths below it, sorted.
files_under() {
    (cd "$1" && find . \( -type f -o -type l \) | sed "s|^\.||" | LC_ALL=C sort)
}

# The value of key $2 in desktop entry $1.
desktop_key() {
    sed -n "s/^$2=//p" "$1" | head -1
}

echo "== the package"
tools/package.sh "$build" > "$work/package.log" 2>&1 || {
    cat "$work/package.log"
    fail "tools/package.sh"
    exit 1
}
deb=$(ls "$build"/boxing_*.deb)
echo "built $deb"
# Run as root, lintian says so in a line of its own, which is no finding.
lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1 || fail "lintian reports errors"
grep -v 'running with root privileges' "$work/lintian.log" || true
echo "lintian: $(grep -c '^E:' "$work/lintian.log" || true) errors," \
    "$(grep -c '^W:' "$work/lintian.log" || true) warnings"

echo "== the icons"
tools/make_icons.sh --check "$build" || fail "the committed icons are not the picture's"

root="$work/root"
dpkg-deb -x "$deb" "$root"
files_under "$root" > "$work/files"
if ! diff -u "$here/installed_files.txt" "$work/files"; then
    fail "the package's files differ from installed_files.txt"
fi

entry=$(ls "$root"/usr/share/applications/*.desktop)
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
appstreamcli validate --no-net "$metainfo" > "$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log"
    fail "appstreamcli validate --no-net $metainfo"
}
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/boxing.6.gz" \
    > /dev/null 2> "$work/man.log" || fail "man -l failed"
if [ -s "$work/man.log" ]; then
    cat "$work/man.log"
    fail "man -l warns"
fi

echo "== the extracted program"
exec_line=$(desktop_key "$entry" Exec)
[ "$exec_line" = boxing ] || fail "the package's Exec line is '$exec_line', expected 'boxing'"
version=$(PATH="$root/usr/games:$PATH" $exec_line --version) || fail "$exec_line --version"
echo "Exec line: $exec_line --version: $version"
number=${version#boxing }
[ "$version" = "boxing $number" ] && [ -n "$number" ] || fail "--version printed '$version'"
head -1 packaging/changelog | grep -q "^boxing ($number) " ||
    fail "the changelog's first entry is not version $number"
grep -q "<release version=\"$number\"" "$metainfo" || fail "the metainfo has no release $number"
zcat "$root/usr/share/man/man6/boxing.6.gz" | head -1 | grep -q "\"boxing $number\"" ||
    fail "the manual page is not of version $number"

# --video finds the installed program that makes videos.
"$root/usr/games/boxing" --replay tests/data/difficulty_0_tie.rec --video "$work/tie.webm" \
    --scale 1 2> "$work/video.log" && [ -s "$work/tie.webm" ] ||
    { cat "$work/video.log"; fail "the extracted program's --video"; }

python3 "$here/installed_window.py" "$root/usr/games/boxing" \
    "$(desktop_key "$entry" StartupWMClass)" || fail "the extracted program's window"

echo "== cmake --install --prefix HOME/.local"
prefix="$work/user/.local"
cmake --install "$build" --prefix "$prefix" > /dev/null
files_under "$prefix" > "$work/user_files"
sed 's|^/usr/|/|' "$here/installed_files.txt" | diff -u - "$work/user_files" ||
    fail "cmake --install installs other files than the package"
user_entry=$(ls "$prefix"/share/applications/*.desktop)
desktop-file-validate "$user_entry" || fail "desktop-file-validate $user_entry"
user_exec=$(desktop_key "$user_entry" Exec)
[ "$user_exec" = "\"$prefix/games/boxing\"" ] || fail "the user's Exec line is $user_exec"
"$prefix/games/boxing" --version > /dev/null || fail "$prefix/games/boxing --version"
"$prefix/games/boxing" --replay tests/data/difficulty_0_tie.rec --video "$work/user.webm" \
    --scale 1 2> /dev/null || fail "$prefix/games/boxing --video"
echo "Exec line: $user_exec"

if [ "$failures" -ne 0 ]; then
    echo "package tests: $failures failed"
    exit 1
fi
echo "package tests passed"
