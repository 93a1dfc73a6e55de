#!/bin/sh
# The Debian package of this build, as a fresh machine would get it:
#   package.sh <cpack> <build folder> <version> <application id>
# Makes the package, checks its control fields, unpacks it into a temporary
# root, checks the installed files with desktop-file-validate and
# appstreamcli, and starts the unpacked program: it must find its Languages
# and Help folders there, and its window must carry the launcher's
# StartupWMClass.
set -eu
cpack=$1
build=$2
version=$3
id=$4
work=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() { echo "FAIL: $*"; exit 1; }
pass() { echo "PASS: $*"; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/kalvora_*.deb)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "kalvora_${version}_${arch}.deb" ] || fail "package file $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kalvora ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# What the program links (found by dpkg-shlibdeps) and what it loads while
# running.
depends=$(field Depends)
for package in libqt6widgets6 libqt6charts6 libqt6printsupport6 libpq5 libsqlite3-0 zlib1g \
        qt6-qpa-plugins libqt6svg6 libfreeimage3 adwaita-icon-theme; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" || fail "Depends lacks $package: $depends"
done
echo "$(field Recommends)" | grep -q ffmpegthumbnailer || fail "Recommends lacks ffmpegthumbnailer"
pass "control fields"

root=$work/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
for file in usr/bin/kalvora usr/share/kalvora/Languages/English.txt usr/share/kalvora/Languages/Hungarian.txt \
        usr/share/kalvora/Help/index.html usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
        usr/share/icons/hicolor/scalable/apps/$id.svg; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x$size/apps/$id.png
    [ -f "$png" ] || fail "no ${size}px icon"
    # A PNG holds its width and height at bytes 17..24, big-endian.
    [ "$(od --endian=big -An -tu4 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = "$size $size" ] \
        || fail "the ${size}px icon is not ${size}x$size"
done
[ -x "$root/usr/bin/kalvora" ] || fail "the program is not executable"
! dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -q . || fail "files outside /usr"
pass "files"

desktop=$share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = kalvora ] || fail "Exec=$(entry Exec)"
[ "$(entry Icon)" = "$id" ] || fail "Icon=$(entry Icon)"
[ "$(entry Categories)" = "Office;Photography;" ] || fail "Categories=$(entry Categories)"
[ -n "$(entry Comment)" ] || fail "no Comment"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml" \
    || fail "the metainfo does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" || fail "the metainfo lacks release $version"
pass "launcher and metainfo"

# The unpacked program on an empty home under Xvfb: it finds its folders
# under <root>/usr/share/kalvora (or says which one it misses) and shows its
# first window with the launcher's window class.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids="$!"
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(cat "$work/display")"
cd "$work"
QT_QPA_PLATFORM=xcb "$root/usr/bin/kalvora" >"$work/program.log" 2>&1 &
pids="$pids $!"
class=$(entry StartupWMClass)
window=$(timeout 30 xdotool search --sync --onlyvisible --class "^$class\$" | head -n 1) || true
[ -n "$window" ] || { cat "$work/program.log"; fail "no window of class $class"; }
pass "a window of class $class: \"$(xdotool getwindowname "$window")\""
if grep -q 'is missing' "$work/program.log"; then
    cat "$work/program.log"
    fail "the installed program misses its folders"
fi
pass "the installed program found its Languages and Help folders"
