#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time: the EXIF
# reader, the thumbnail cache reader, and the embedded server's statement
# tokenizer, batch parser and translators. Separate from the CMake build;
# needs Debian's clang and libclang-rt-14-dev, Qt 6, zlib and SQLite headers,
# and exiftool for EXIF seeds.
#
# Inputs reach 1 MB (a crafted cache of 261 KB inflated to 256 MiB); a
# target that grows past RSS_LIMIT_MB (default 512) or makes one allocation
# over MALLOC_LIMIT_MB (default 256) is a finding.
#
#   fuzz/run-fuzzers.sh [seconds per target] [exif|cache|statement ...]
#   (default 60 seconds, every target)
#
# Work files go to $KALVORA_FUZZ_DIR (default /tmp/kalvora-fuzz-build).
set -eu

SECONDS_PER_TARGET=${1:-60}
[ $# -gt 0 ] && shift
TARGETS=${*:-exif cache statement}
wanted() { case " $TARGETS " in *" $1 "*) return 0;; *) return 1;; esac; }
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
S="$ROOT/src/db/server"
RSS_LIMIT_MB=${RSS_LIMIT_MB:-512}
MALLOC_LIMIT_MB=${MALLOC_LIMIT_MB:-256}
# A small quarantine, so that the RSS limit measures the target, not freed
# memory that AddressSanitizer keeps back.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}

echo "== building: $TARGETS"
# shellcheck disable=SC2086
wanted exif && $CXX $FLAGS $SANITIZE -o "$WORK/exif-fuzzer" "$ROOT/fuzz/ExifReaderFuzzer.cpp" \
    "$C/ExifReader.cpp" "$C/ExifTextFormat.cpp" "$C/ContentInformation.cpp" "$ROOT/src/text/TextDecoding.cpp" $QT_CORE
# shellcheck disable=SC2086
wanted cache && $CXX $FLAGS $SANITIZE -o "$WORK/cache-fuzzer" "$ROOT/fuzz/ThumbDatabaseFuzzer.cpp" \
    "$C/ID3v2Tag.cpp" "$C/ThumbDatabase.cpp" "$C/FilesProcess.cpp" "$ROOT/src/text/TextDecoding.cpp" $QT_CORE -lz
# shellcheck disable=SC2086
wanted statement && $CXX $FLAGS $SANITIZE -o "$WORK/statement-fuzzer" "$ROOT/fuzz/StatementFuzzer.cpp" \
    "$S"/*.cpp $QT_CORE -lsqlite3
# shellcheck disable=SC2086
$CXX $FLAGS -o "$WORK/make-seeds" "$ROOT/fuzz/MakeSeeds.cpp" \
    "$C/ID3v2Tag.cpp" "$C/ThumbDatabase.cpp" "$C/FilesProcess.cpp" "$ROOT/src/text/TextDecoding.cpp" $QT_GUI -lz

echo "== seeds"
TMP=${TMPDIR:-/tmp}
mkdir -p "$TMP/kalvora-fuzz"
head -c 1000 /dev/zero | tr '\0' p > "$TMP/kalvora-fuzz/fuzz.jpg"
rm -rf "$WORK/seeds-exif" "$WORK/seeds-cache" "$WORK/seeds-statements"
QT_QPA_PLATFORM=offscreen "$WORK/make-seeds" "$WORK/seeds-exif" "$WORK/seeds-cache" "$TMP/kalvora-fuzz/fuzz.jpg"
if command -v exiftool >/dev/null 2>&1; then
    exiftool -q -overwrite_original -Make=Brenmoor -Orientation#=6 -MeteringMode#=255 \
        -GPSLatitude="47 30 15.3" -GPSLatitudeRef=N -InteropIndex=R98 -UserComment=Hello \
        -XPAuthor=Someone -DateTimeOriginal="2023:05:17 14:30:00" -EXIF:Flash#=25 \
        "-ThumbnailImage<=$WORK/seeds-exif/plain.jpg" "$WORK/seeds-exif/for-exif.jpg"
else
    echo "exiftool missing: the EXIF target starts from a plain JPEG only"
fi
# Statement texts as the program writes them, and some it never writes.
mkdir -p "$WORK/seeds-statements"
seed() { printf '%b' "$2" > "$WORK/seeds-statements/$1"; }
seed create-database 'CREATE DATABASE "KalvoraDatabase"\r\nON\r\n(\r\nNAME = "KalvoraDatabase_dat",\r\nFILENAME = "/home/u/KalvoraDatabase.mdf",\r\nSIZE = 5\r\n)'
seed create-table 'USE KalvoraDatabase;\r\nCREATE TABLE "Units"\r\n(\r\nID INT IDENTITY(1,1) NOT NULL,\r\nUnit NVARCHAR(255) NOT NULL UNIQUE,\r\nPRIMARY KEY (ID)\r\n)'
seed insert 'USE KalvoraDatabase;\r\nINSERT INTO Orders\r\n(CustomerID, Quantity, OrderDate, PaymentMode, Completed) VALUES (:CustomerID, 2, :OrderDate, N'"'"'Cash'"'"', 1)'
seed update 'USE KalvoraDatabase;\r\nUPDATE "Invoices"\r\nSET \r\nComments = :Comments \r\nWHERE Number = 1'
seed select 'USE KalvoraDatabase;\r\nSELECT TOP 5 * FROM Customers WHERE Name LIKE :Name AND City = '"'"'Gy\xc5\x91r'"'"' ORDER BY Name DESC'
seed delete-insert 'USE KalvoraDatabase;\r\nDELETE FROM PhotoStudioLogo\r\nINSERT INTO PhotoStudioLogo\r\n(Picture, MIMEType) VALUES (:Picture, :MIMEType)'
seed transaction 'USE KalvoraDatabase;\r\nBEGIN TRANSACTION\r\nDROP TABLE "OrderDetails7"\r\nCOMMIT TRANSACTION'
seed numbers 'USE KalvoraDatabase;\r\nSELECT * FROM Items WHERE Price > 922337203685477.5807 AND VAT <> 1.5e3 /* /* nested */ */ -- end'
seed drop-database 'DROP DATABASE [Kalvora Database]'
mkdir -p "$WORK/corpus-exif" "$WORK/corpus-cache" "$WORK/corpus-statements"

run() {
    name=$1; max_len=$2; shift 2
    echo "== $name: $SECONDS_PER_TARGET s, inputs up to $max_len bytes, $RSS_LIMIT_MB MB"
    "$WORK/$name" -max_total_time="$SECONDS_PER_TARGET" -max_len="$max_len" -rss_limit_mb="$RSS_LIMIT_MB" \
        -malloc_limit_mb="$MALLOC_LIMIT_MB" \
        -timeout=10 -print_final_stats=1 "$@" 2>"$WORK/$name.log" || {
        echo "$name FAILED, see $WORK/$name.log"; tail -40 "$WORK/$name.log"; exit 1; }
    grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb|Done [0-9]+ runs" \
        "$WORK/$name.log" || true
    grep -E "^#[0-9]+ +DONE" "$WORK/$name.log" | tail -1 || true
}
if wanted exif; then run exif-fuzzer 1048576 "$WORK/corpus-exif" "$WORK/seeds-exif"; fi
if wanted cache; then run cache-fuzzer 1048576 "$WORK/corpus-cache" "$WORK/seeds-cache"; fi
if wanted statement; then
    run statement-fuzzer 262144 -dict="$ROOT/fuzz/tsql.dict" "$WORK/corpus-statements" "$WORK/seeds-statements"
fi
echo "== no crash"
