#!/usr/bin/env bash
# The picture libraries of dialog files, cross-built as static libraries for both Windows
# triples from Debian's source packages: libpng (source package libpng1.6, over the zlib of the
# Debian package libz-mingw-w64-dev) and libjpeg-turbo (without SIMD code, which would need
# nasm). Run by ./dev deps with QOR_DEPS_ROOT set; the host build uses Debian's -dev packages.
#
# Result, per triple, in $QOR_DEPS_ROOT/<triple>/prefix (beside GoogleTest): include/ and lib/
# with libpng16.a and libjpeg.a. A stamp file per package and version skips all work on the
# next run.
set -euo pipefail

DEPS_ROOT=${QOR_DEPS_ROOT:-$HOME/.cache/qor-deps}
ROOT=${ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
TRIPLES=(i686-w64-mingw32 x86_64-w64-mingw32)
PACKAGES=(libpng1.6 libjpeg-turbo)

log() { printf '==> %s\n' "$*" >&2; }
die() { printf 'deps-pictures: %s\n' "$*" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/debian-sources.sh"

# A package is built when every triple has a stamp of it, whatever its version.
built_everywhere() {
    local package=$1 triple
    for triple in "${TRIPLES[@]}"; do
        compgen -G "$DEPS_ROOT/$triple/$package-*.stamp" >/dev/null || return 1
    done
}

# Fetches and unpacks the newest listed version that downloads (a listed security update
# may not be on the mirror yet); prints "version tree".
fetch_sources() {
    local package=$1 version srcdir
    enable_source_entries
    local versions
    versions=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq)
    [ -n "$versions" ] || die "no source package $package is listed"
    for version in $versions; do
        srcdir=$DEPS_ROOT/src/$package-$version
        if [ -f "$srcdir/.unpacked" ]; then
            printf '%s %s\n' "$version" "$srcdir/tree"
            return 0
        fi
        rm -rf "$srcdir"
        mkdir -p "$srcdir"
        log "fetching the Debian source package $package $version"
        if (cd "$srcdir" && apt-get source --download-only -qq "$package=$version" \
                >/dev/null 2>&1); then
            dpkg-source --no-check -x "$srcdir"/*.dsc "$srcdir/tree" >/dev/null ||
                die "dpkg-source could not unpack $package $version"
            touch "$srcdir/.unpacked"
            printf '%s %s\n' "$version" "$srcdir/tree"
            return 0
        fi
        log "$package $version did not download; trying the next listed version"
        rm -rf "$srcdir"
    done
    die "no listed version of $package could be downloaded"
}

configure_flags() {
    local package=$1 triple=$2
    case $package in
        libpng1.6)
            printf '%s\n' -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
                -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_EXECUTABLES=ON \
                -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON \
                -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" \
                -DZLIB_INCLUDE_DIR="/usr/$triple/include" ;;
        libjpeg-turbo)
            printf '%s\n' -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
                -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF ;;
    esac
}

build_package() {
    local package=$1 version=$2 tree=$3 triple=$4
    local name=$package-${version//:/_}
    local work=$DEPS_ROOT/$triple/build/$name
    local prefix=$DEPS_ROOT/$triple/prefix
    log "cross-building $package $version for $triple"
    rm -rf "$work"
    mkdir -p "$(dirname "$work")"
    local flags=()
    mapfile -t flags < <(configure_flags "$package" "$triple")
    cmake -S "$tree" -B "$work" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$triple.cmake" \
        -DQOR_DEPS_ROOT="$DEPS_ROOT" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
        -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include" \
        -DCMAKE_C_COMPILER_LAUNCHER= "${flags[@]}" >"$work.log" 2>&1 ||
        die "configuring $package for $triple failed (log: $work.log)"
    cmake --build "$work" >>"$work.log" 2>&1 ||
        die "building $package for $triple failed (log: $work.log)"
    cmake --install "$work" >>"$work.log" 2>&1 ||
        die "installing $package for $triple failed (log: $work.log)"
    rm -rf "$work" "$work.log"
    touch "$DEPS_ROOT/$triple/$name.stamp"
}

for package in "${PACKAGES[@]}"; do
    built_everywhere "$package" && continue
    read -r version tree < <(fetch_sources "$package")
    for triple in "${TRIPLES[@]}"; do
        compgen -G "$DEPS_ROOT/$triple/$package-*.stamp" >/dev/null && continue
        build_package "$package" "$version" "$tree" "$triple"
    done
done
