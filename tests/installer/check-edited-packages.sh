#!/usr/bin/env bash
# Reads the databases that the installer session test edited with msitools: the template and
# the word count from the summary information, the component attributes and the new identity.
#   check-edited-packages.sh ARTIFACTS_DIR
set -euo pipefail
dir=$1
fail=0
expect() {  # expect WHAT ACTUAL EXPECTED
    if [[ "$2" != "$3" ]]; then
        echo "FAIL $1: '$2', expected '$3'"
        fail=1
    else
        echo "ok   $1: $2"
    fi
}
summary() { msiinfo suminfo "$1" | tr -d '\r' | sed -n "s/^$2: //p"; }
attributes() { msiinfo export "$1" Component | tr -d '\r' | awk -F'\t' 'NR > 3 { print $4 }'; }
property() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'
}

for package in edited_x64_on_intel edited_win32_on_x64; do
    [[ -f "$dir/$package.msi" ]] || { echo "FAIL missing $package.msi"; exit 1; }
done
expect "x64 on Intel template" "$(summary "$dir/edited_x64_on_intel.msi" Template)" "x64;1033"
expect "x64 on Intel attributes" "$(attributes "$dir/edited_x64_on_intel.msi")" "260"
expect "x64 on Intel word count" "$(summary "$dir/edited_x64_on_intel.msi" Source)" "10 (a)"
expect "Win32 on x64 template" "$(summary "$dir/edited_win32_on_x64.msi" Template)" "Intel;1033"
expect "Win32 on x64 attributes" "$(attributes "$dir/edited_win32_on_x64.msi")" "4"
expect "new instance ProductCode" "$(property "$dir/edited_new_instance.msi" ProductCode)" \
    "{0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0}"
expect "new instance revision" "$(summary "$dir/edited_new_instance.msi" 'Revision number (UUID)')" \
    "{ABCDEF01-2345-4678-9ABC-DEF012345678}"
# msidump reads every table of an edited database back; the new instance's component has an
# identity of its own, no longer the one of the package source.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
msidump -d "$out" "$dir/edited_new_instance.msi" >/dev/null
component_id=$(tr -d '\r' <"$out/Component.idt" | awk -F'\t' 'NR == 4 { print $2 }')
expect "new instance component is a GUID" "$(grep -c '^{[0-9A-F-]*}$' <<<"$component_id")" "1"
if [[ "$component_id" == "{3E4F5061-7283-4A9B-B5C6-D7E8F9012A3B}" ]]; then
    echo "FAIL new instance component keeps its old identity"
    fail=1
fi
exit $fail
