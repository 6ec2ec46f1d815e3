#!/bin/sh
# Gives the file tree test a drive letter of its own over a scratch folder, so that a deletion
# that goes wrong can only reach scratch files: the letter is a link in the Wine prefix's
# dosdevices folder (DefineDosDeviceA reports success under Wine, but the drive it defines cannot
# be used for files). Also makes the links that Windows calls cannot make here: Linux symbolic
# links, all pointing at scratch folders.
#   file-tree-drive.sh setup|cleanup SCRATCH PREFIX LETTER WINE-RUN [ARCH]
set -eu
action=$1 scratch=$2 prefix=$3 letter=$4 wine_run=$5 arch=${6:-win64}
case $scratch in
    */file-tree-drive-[a-z]) ;;
    *) echo "file-tree-drive.sh: refusing scratch folder $scratch" >&2; exit 2 ;;
esac
link=$prefix/dosdevices/$letter:

case $action in
setup)
    "$wine_run" --prefix "$prefix" --arch "$arch" --init
    rm -rf "$scratch"
    mkdir -p "$scratch/outside/deep" "$scratch/outside/empty" "$scratch/hostile" \
        "$scratch/cycle/a/b" "$scratch/setup/tree" "$scratch/setup/kept"
    echo marker > "$scratch/drive-marker.txt"
    echo keep > "$scratch/outside/keep.txt"
    echo keep > "$scratch/outside/deep/keep.txt"
    echo keep > "$scratch/outside/ro.txt"
    chmod a-w "$scratch/outside/ro.txt"
    ln -s ../outside "$scratch/hostile/dirlink"
    ln -s ../outside/keep.txt "$scratch/hostile/filelink"
    ln -s ../outside/ro.txt "$scratch/hostile/rolink"
    ln -s ../outside/empty "$scratch/hostile/emptylink"
    echo f > "$scratch/cycle/a/f.txt"
    ln -s ../.. "$scratch/cycle/a/b/up"
    echo keep > "$scratch/setup/kept/keep.txt"
    ln -s ../kept "$scratch/setup/tree/link"
    rm -f "$link"
    ln -s "$scratch" "$link"
    ;;
cleanup)
    if [ -L "$link" ]; then rm -f "$link"; fi
    rm -rf "$scratch"
    ;;
*)
    echo "file-tree-drive.sh: unknown action $action" >&2
    exit 2
    ;;
esac
