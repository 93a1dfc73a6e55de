# Sourced by run.sh and test.sh after $top is set: when ccache is installed,
# sets compiler_cache to the CMake options that compile through it.
#
# The cache lives in the user's cache folder, so it survives between builds
# and between clones on one machine. Paths below the project folder are
# hashed relative to it, so a second clone in another folder reuses what the
# first compiled; the same relative paths go into the debug information.
compiler_cache=()
if command -v ccache >/dev/null 2>&1; then
  launcher="/usr/bin/env;CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache};CCACHE_BASEDIR=$top;CCACHE_NOHASHDIR=true;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
  compiler_cache=(
    "-DCMAKE_C_COMPILER_LAUNCHER=$launcher"
    "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher")
fi
