# Shared by the scripts/deps-*.sh scripts (sourced, not run): root commands and Debian's
# source package entries. The caller defines die().

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@";
    else die "need root to run: $*"; fi
}

# Source entries: add deb-src to the Types: lines of the machine's own Debian sources file.
enable_source_entries() {
    local sources=/etc/apt/sources.list.d/debian.sources
    [ -f "$sources" ] || die "$sources is missing; cannot enable source packages"
    if grep -Eq '^Types:.*\bdeb-src\b' "$sources"; then
        # Entries are on; the source lists may still be missing on a fresh machine.
        compgen -G '/var/lib/apt/lists/*_Sources*' >/dev/null && return 0
    else
        printf '==> %s\n' "enabling source packages in $sources" >&2
        as_root sed -i -E '/^Types:/{/\bdeb-src\b/!s/$/ deb-src/}' "$sources"
    fi
    as_root apt-get update -qq
}
