#!/bin/sh
# Builds the fuzz targets of the content readers with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for a bounded
# time. Separate from the CMake build; needs Debian's clang and
# libclang-rt-14-dev, Qt 6 and zlib headers, and exiftool for EXIF seeds.
#
#   fuzz/run-fuzzers.sh [seconds per target]    (default 60)
#
# Work files go to $KALVORA_FUZZ_DIR (default /tmp/kalvora-fuzz-build).
set -eu

SECONDS_PER_TARGET=${1:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${KALVORA_FUZZ_DIR:-/tmp/kalvora-fuzz-build}
CXX=${CXX_FUZZ:-clang++}
mkdir -p "$WORK"

QT_CORE=$(pkg-config --cflags --libs Qt6Core)
QT_GUI=$(pkg-config --cflags --libs Qt6Gui Qt6Core)
DEFINES="-DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_KEYWORDS -DQT_USE_QSTRINGBUILDER"
FLAGS="-std=c++20 -g -O1 -fPIC -I$ROOT/src $DEFINES"
SANITIZE="-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
C="$ROOT/src/content"

echo "== building"
# shellcheck disable=SC2086
$CXX $FLAGS $SANITIZE -o "$WORK/exif-fuzzer" "$ROOT/fuzz/ExifReaderFuzzer.cpp" \
    "$C/ExifReader.cpp" "$C/ExifTextFormat.cpp" "$C/ContentInformation.cpp" "$ROOT/src/text/TextDecoding.cpp" $QT_CORE
# shellcheck disable=SC2086
$CXX $FLAGS $SANITIZE -o "$WORK/cache-fuzzer" "$ROOT/fuzz/ThumbDatabaseFuzzer.cpp" \
    "$C/ID3v2Tag.cpp" "$C/ThumbDatabase.cpp" "$C/FilesProcess.cpp" "$ROOT/src/text/TextDecoding.cpp" $QT_CORE -lz
# shellcheck disable=SC2086
$CXX $FLAGS -o "$WORK/make-seeds" "$ROOT/fuzz/MakeSeeds.cpp" \
    "$C/ID3v2Tag.cpp" "$C/ThumbDatabase.cpp" "$C/FilesProcess.cpp" "$ROOT/src/text/TextDecoding.cpp" $QT_GUI -lz

echo "== seeds"
TMP=${TMPDIR:-/tmp}
mkdir -p "$TMP/kalvora-fuzz"
head -c 1000 /dev/zero | tr '\0' p > "$TMP/kalvora-fuzz/fuzz.jpg"
rm -rf "$WORK/seeds-exif" "$WORK/seeds-cache"
QT_QPA_PLATFORM=offscreen "$WORK/make-seeds" "$WORK/seeds-exif" "$WORK/seeds-cache" "$TMP/kalvora-fuzz/fuzz.jpg"
if command -v exiftool >/dev/null 2>&1; then
    exiftool -q -overwrite_original -Make=Brenmoor -Orientation#=6 -MeteringMode#=255 \
        -GPSLatitude="47 30 15.3" -GPSLatitudeRef=N -InteropIndex=R98 -UserComment=Hello \
        -XPAuthor=Someone -DateTimeOriginal="2023:05:17 14:30:00" -EXIF:Flash#=25 \
        "-ThumbnailImage<=$WORK/seeds-exif/plain.jpg" "$WORK/seeds-exif/for-exif.jpg"
else
    echo "exiftool missing: the EXIF target starts from a plain JPEG only"
fi
mkdir -p "$WORK/corpus-exif" "$WORK/corpus-cache"

run() {
    name=$1; shift
    echo "== $name: $SECONDS_PER_TARGET s"
    "$WORK/$name" -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 -rss_limit_mb=2048 \
        -timeout=10 -print_final_stats=1 "$@" 2>"$WORK/$name.log" || {
        echo "$name FAILED, see $WORK/$name.log"; tail -40 "$WORK/$name.log"; exit 1; }
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs" "$WORK/$name.log" || true
}
run exif-fuzzer "$WORK/corpus-exif" "$WORK/seeds-exif"
run cache-fuzzer "$WORK/corpus-cache" "$WORK/seeds-cache"
echo "== no crash"
