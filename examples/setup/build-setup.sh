#!/usr/bin/env bash
# Builds the example setup folder from the readable sources beside this script.
#   build-setup.sh OUT ENGINE_DIR QORSCRIPT QORDIALOG
# ENGINE_DIR holds qorstub.exe and qor.dll of a Windows build; QORSCRIPT and QORDIALOG are the
# tools' commands (a host build's programs, or "wine-run ... qorscript.exe" of a Windows build).
# OUT receives the setup folder:
#   DemoSetup.exe   the engine with the compiled script of DemoSetup.listing
#   qor.dll         the archive library
#   DemoSetup.res   the resource archive: the wizard pages (.dfm with their empty rules files)
#                   license.txt of the licence page and index.htm of the welcome page
#   DemoSetup.msi   the package of DemoSetup.wxs with a generated gallery of samples, its
#                   components switched on by the script's recorded properties, its package
#                   code the script's revision code
#   data\{product code}  the marker of the setup sources (a repair from this folder finds them)
#   setup.bmp       the splash picture
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$1 engine=$2
read -r -a qorscript <<<"$3"
read -r -a qordialog <<<"$4"

# The script's identity, read from the listing so that the package and the marker follow it.
directive() { sed -n "s/^@$1[[:space:]]*//p" "$HERE/DemoSetup.listing" | tr -d '\r'; }
product_code=$(directive product-code)
revision_code=$(directive revision-code)
title=$(directive title)
company=$(directive company)

work=$out.work
rm -rf "$out" "$work"
mkdir -p "$out/data" "$work/resources"

"${qorscript[@]}" "$HERE/DemoSetup.listing" "$engine/qorstub.exe" "$out/DemoSetup.exe"
cp "$engine/qor.dll" "$out/"

for page in "$HERE"/dialogs/*.dialog; do
    name=$(basename "$page" .dialog)
    "${qordialog[@]}" "$page" "$work/resources/$name.dfm"
    : >"$work/resources/$name.dfm.qorf"
done
cp "$HERE/dialogs/license.txt" "$HERE/dialogs/index.htm" "$work/resources/"
(cd "$work/resources" && 7zz a -bd -bso0 -bsp0 -mx=5 "$out/DemoSetup.res" .)

# The samples' gallery: small text files, listed in gallery.wxi for the Samples component.
gallery_files=300
mkdir -p "$work/gallery"
{
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<Include>'
    for ((n = 1; n <= gallery_files; n++)); do
        name=$(printf 'gallery-%03d.txt' "$n")
        for ((line = 1; line <= 40; line++)); do
            printf 'Qor Demo gallery sample %d of %d, line %d.\r\n' "$n" "$gallery_files" "$line"
        done >"$work/gallery/$name"
        printf '  <File Id="Gallery%03d" Name="%s" Source="gallery/%s"/>\n' "$n" "$name" "$name"
    done
    echo '</Include>'
} >"$work/gallery.wxi"

# wixl writes no component conditions and a new package code on every build: both are set
# afterwards. Each component is installed, repaired and removed only while the Install Files
# statement of its header has recorded "TRUE".
(cd "$work" && wixl -o "$out/DemoSetup.msi" "$HERE/DemoSetup.wxs")
condition() {
    msibuild "$out/DemoSetup.msi" -q \
        "UPDATE \`Component\` SET \`Condition\`='A$2 = \"TRUE\"' WHERE \`Component\`='$1'"
}
condition Program 51A0F001
condition Samples 51A0F002
msibuild "$out/DemoSetup.msi" -s "$title" "$company" "Intel;1033" "$revision_code"

: >"$out/data/$product_code"
convert -size 400x240 gradient:'#1d4f7c'-'#9cc3e6' -fill '#f4f4f4' \
    -draw 'rectangle 24,24 376,72' -fill '#e08a1e' -draw 'circle 200,160 200,200' \
    "BMP3:$out/setup.bmp"
rm -rf "$work"
