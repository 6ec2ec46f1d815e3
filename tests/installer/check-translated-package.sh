#!/usr/bin/env bash
# Reads the package that a setup with a language translated (apply_changes_test) with msidump:
# its Shortcut row carries the translated display name in the short-and-long form.
#   check-translated-package.sh ARTIFACTS_DIR
set -euo pipefail
package=$1/translated_shortcut.msi
[[ -f "$package" ]] || { echo "FAIL missing $package"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
msidump -d "$out" "$package" >/dev/null
# Columns of the Shortcut table: Shortcut, Directory_, Name, Component_, Target, ...
row=$(tr -d '\r' <"$out/Shortcut.idt" | awk -F'\t' '$2 == "PA1B2C3D4_1" { print $3 }')
if [[ "$row" != "Uninst~1|Uninstall Product" ]]; then
    echo "FAIL Shortcut name: '$row', expected 'Uninst~1|Uninstall Product'"
    exit 1
fi
echo "ok   Shortcut name: $row"
