#!/usr/bin/env bash
# Builds the resource archives of the wizard setups: the pages of pages/ compiled by the
# build's own qordialog (run under Wine), each with an empty rules file, and the recording
# plug-in; then two damaged sets: a dialog file that is no dialog, and a dialog without its
# rules file.
#   make-wizard-resources.sh 7ZZ SOURCE_DIR OUT_DIR RECORD_DLL QORDIALOG_COMMAND...
set -euo pipefail

sevenzip=$1
source=$2
out=$3
record_dll=$4
shift 4
work=$out/work
rm -rf "$out"
mkdir -p "$work/pages"

for page in "$source"/pages/*.dialog; do
    name=$(basename "$page" .dialog)
    "$@" "$page" "$work/pages/$name.dfm"
    : >"$work/pages/$name.dfm.qorf"
done
cp "$record_dll" "$work/pages/record.dll"

pack() { (cd "$1" && "$sevenzip" a -bd -bso0 -bsp0 "$2" .); }
pack "$work/pages" "$out/wizard.7z"

mkdir -p "$work/damaged" "$work/no-rules"
cp "$work/pages/"* "$work/damaged/"
printf 'This text is not a dialog file.\r\n' >"$work/damaged/Welcome.dfm"
pack "$work/damaged" "$out/damaged-dialog.7z"
cp "$work/pages/"* "$work/no-rules/"
rm "$work/no-rules/Welcome.dfm.qorf"
pack "$work/no-rules" "$out/missing-rules.7z"
rm -rf "$work"
