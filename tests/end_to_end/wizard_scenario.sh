#!/usr/bin/env bash
# The example setup end to end, as a user meets it, in a Wine prefix of its own:
#   1. a wizard that is cancelled on its components page leaves nothing behind;
#   2. the wizard installs into a typed folder with blanks (Back from the components page keeps
#      it); the product, its files, registry value and shortcut, the uninstall entry, the
#      Ident.Cache key and the cache folder are checked;
#   3. a deleted file comes back with Repair (the original setup, maintenance page);
#   4. the cached setup (the entry's ModifyPath) removes everything with Remove;
#   5. silently, without an X display: /s installs, /s REMOVE=TRUE removes;
#   6. a silent installation removed through the entry's UninstallString, its pages shown.
# Every page is photographed by the driver (build artefacts, wizard_NN_*.png).
#   wizard_scenario.sh BUILD WORK [--arch win64|win32] [--host-tools HOST_BUILD]
# BUILD is a Windows build tree (the engine, tests/support's driver and helpers), WORK a folder
# for the setup, the steps and the prefix; the prefix and its wineserver are removed at the
# end, also on failure. --host-tools takes qorscript and qordialog from a host build instead
# of running the Windows build's own under Wine. Ends non-zero when a check failed.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$2
shift 2
arch=win64 host_tools=
while [ $# -gt 0 ]; do
    case $1 in
        --arch) arch=$2; shift 2 ;;
        --host-tools) host_tools=$2; shift 2 ;;
        *) echo "wizard_scenario: unknown argument $1" >&2; exit 2 ;;
    esac
done
mkdir -p "$work"
work=$(cd "$work" && pwd)
prefix=$work/prefix
setup=$work/setup
artifacts=${QOR_ARTIFACTS_UNIX:-$work/artifacts}
mkdir -p "$artifacts"
rm -f "$artifacts"/wizard_*.png "$artifacts"/wizard_*.bmp  # the shots of an earlier run
export QOR_ARTIFACTS_UNIX=$artifacts QOR_ARTIFACTS="Z:$(echo "$artifacts" | tr / '\\')"
server=/usr/lib/wine/wineserver
support=$build/tests/support

product='{3F6C2B1D-8A4E-4F70-9B21-6D5E4C3B2A19}'
revision='{5D1F2E3A-4B5C-4D6E-8F70-81920A3B4C5D}'
title='Qor Demo'
# Where the setup installs when nobody chooses: the program-files folder of the engine's build.
if [ "$arch" = win32 ]; then default_target='C:\Program Files (x86)\Qor Demo\'
else default_target='C:\Program Files\Qor Demo\'; fi
failures=0

wine_run() { "$ROOT/scripts/wine-run" --prefix "$prefix" --arch "$arch" "$@"; }
helper() { "$ROOT/scripts/wine-run" --prefix "$prefix" "$@"; }
say() { printf '\n== %s\n' "$*"; }
ok() { printf '  ok    %s\n' "$*"; }
fail() { printf '  FAIL  %s\n' "$*"; failures=$((failures + 1)); }
expect() {  # expect WHAT ACTUAL EXPECTED
    if [ "$2" = "$3" ]; then ok "$1: $2"; else fail "$1: \"$2\", expected \"$3\""; fi
}

# The prefix of this scenario alone, with a wineserver of its own; both go at the end.
cleanup() {
    WINEPREFIX=$prefix $server -k >/dev/null 2>&1 || true
    WINEPREFIX=$prefix $server -w >/dev/null 2>&1 || true
    rm -rf "$prefix" "$prefix.lock" "$prefix.log"
}
trap cleanup EXIT
start_prefix() {
    say "A Wine prefix of the scenario's own: $prefix"
    cleanup
    "$ROOT/scripts/wine-run" --prefix "$prefix" --init
    # The server that created the prefix, replaced by a persistent one for the whole scenario.
    WINEPREFIX=$prefix $server -k >/dev/null 2>&1 || true
    WINEPREFIX=$prefix $server -w >/dev/null 2>&1 || true
    WINEPREFIX=$prefix $server -p </dev/null >/dev/null 2>&1
    helper wineboot -u </dev/null >/dev/null 2>&1 || true
}

build_setup() {
    say "The example setup, built from examples/setup into $setup"
    local qorscript qordialog
    if [ -n "$host_tools" ]; then
        qorscript=$host_tools/tools/script_compiler/qorscript
        qordialog=$host_tools/tools/dialog_compiler/qordialog
    else
        qorscript="$ROOT/scripts/wine-run --prefix $prefix --arch $arch $build/tools/script_compiler/qorscript.exe"
        qordialog="$ROOT/scripts/wine-run --prefix $prefix --arch $arch $build/tools/dialog_compiler/qordialog.exe"
    fi
    "$ROOT/examples/setup/build-setup.sh" "$setup" "$build/engine/session" "$qorscript" "$qordialog"
    ls -l "$setup" | sed 's/^/  /'
}

# A Windows path of drive C: as a path in the prefix.
unix_path() {
    local path=${1#[Cc]:}
    printf '%s/drive_c%s' "$prefix" "$(printf '%s' "$path" | tr '\\' /)"
}

# The data of a registry value ("" for the default value), empty when it does not exist.
reg_view=
[ "$arch" = win32 ] && reg_view=/reg:32
reg_value() {
    local key=$1 name=$2 selector out
    if [ -z "$name" ]; then selector=(/ve); else selector=(/v "$name"); fi
    out=$(helper reg query "$key" "${selector[@]}" $reg_view 2>/dev/null | tr -d '\r') || return 0
    printf '%s\n' "$out" | awk -F'    ' 'NF >= 4 && $3 ~ /^REG_/ { print $4; exit }'
}
reg_key_exists() { helper reg query "$1" $reg_view >/dev/null 2>&1; }

uninstall_key="SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$title"
ident_key="SOFTWARE\\Halvorne\\Corvelle\\Ident.Cache\\$product"
# The hive of the uninstall entry: the machine's when the setup ran for all users.
entry_hive() {
    if reg_key_exists "HKLM\\$uninstall_key"; then echo HKLM; else echo HKCU; fi
}

product_state() { helper "$support/product_state.exe" "$product" | tr -d '\r'; }

shortcut_files() {
    find "$prefix/drive_c/users" "$prefix/drive_c/ProgramData" -name "$title Readme.lnk" \
        2>/dev/null || true
}

check_installed() {  # check_installed TARGETDIR
    local target=$1 dir hive cache
    dir=$(unix_path "$target")
    expect "MsiQueryProductStateA" "$(product_state)" 5
    local file
    for file in qordemo.txt readme.txt Samples/first.txt Samples/second.txt; do
        if [ -f "$dir$file" ]; then ok "file $target$file"; else fail "file $target$file missing"; fi
    done
    expect "registry value InstallFolder" \
        "$(reg_value 'HKCU\Software\Halvorne Examples\Qor Demo' InstallFolder)" "$target"
    if [ -n "$(shortcut_files)" ]; then ok "shortcut $(shortcut_files | sed "s|$prefix/||")"
    else fail "shortcut \"$title Readme.lnk\" missing"; fi
    hive=$(entry_hive)
    cache=$(reg_value "$hive\\$ident_key" "")
    expect "Ident.Cache default value ($hive)" "$cache" "$(cache_folder_for "$hive")"
    expect "Uninstall DisplayName" "$(reg_value "$hive\\$uninstall_key" DisplayName)" "$title"
    expect "Uninstall UninstallString" "$(reg_value "$hive\\$uninstall_key" UninstallString)" \
        "\"${cache}DemoSetup.exe\" REMOVE=TRUE MODIFY=FALSE"
    expect "Uninstall ModifyPath" "$(reg_value "$hive\\$uninstall_key" ModifyPath)" \
        "${cache}DemoSetup.exe"
    expect "Uninstall DisplayIcon" "$(reg_value "$hive\\$uninstall_key" DisplayIcon)" \
        "${cache}DemoSetup.exe"
    expect "Uninstall InstallLocation" \
        "$(reg_value "$hive\\$uninstall_key" InstallLocation)" "$target"
    expect "Uninstall Publisher" "$(reg_value "$hive\\$uninstall_key" Publisher)" \
        "Halvorne Examples"
    for file in DemoSetup.exe DemoSetup.msi DemoSetup.res qor.dll setup.bmp DemoSetup.dat \
        DemoSetup.par instance.dat; do
        if [ -f "$(unix_path "$cache")$file" ]; then ok "cache folder file $file"
        else fail "cache folder file $cache$file missing"; fi
    done
}

# The cache folder: the application-data root of the entry's hive + the revision code.
cache_folder_for() {
    if [ "$1" = HKLM ]; then echo "C:\\ProgramData\\$revision\\"
    else echo "C:\\users\\$(whoami)\\AppData\\Local\\$revision\\"; fi
}

check_removed() {  # check_removed TARGETDIR
    local target=$1 dir
    dir=$(unix_path "$target")
    expect "MsiQueryProductStateA" "$(product_state)" -1
    if [ -e "${dir}qordemo.txt" ] || [ -e "${dir}Samples" ]; then fail "files left in $target"
    else ok "no files in $target"; fi
    expect "registry value InstallFolder" \
        "$(reg_value 'HKCU\Software\Halvorne Examples\Qor Demo' InstallFolder)" ""
    if [ -z "$(shortcut_files)" ]; then ok "no shortcut"; else fail "shortcut left: $(shortcut_files)"; fi
    local hive
    for hive in HKLM HKCU; do
        if reg_key_exists "$hive\\$uninstall_key"; then fail "$hive uninstall entry left"
        else ok "no $hive uninstall entry"; fi
        if reg_key_exists "$hive\\$ident_key"; then fail "$hive Ident.Cache key left"
        else ok "no $hive Ident.Cache key"; fi
        local cache
        cache=$(unix_path "$(cache_folder_for "$hive")")
        if [ -e "$cache" ]; then fail "cache folder $(cache_folder_for "$hive") left"
        else ok "no cache folder $(cache_folder_for "$hive")"; fi
        # A cache folder held by its running program moves to "~n" and goes at the restart.
        local moved
        for moved in "$(dirname "$cache")"/~*; do
            [ -e "$moved" ] || continue
            local pending
            pending=$(reg_value 'HKLM\System\CurrentControlSet\Control\Session Manager' \
                PendingFileRenameOperations)
            if [[ $pending == *"\\$(basename "$moved")\\"* ]]; then
                ok "cache folder moved to $(basename "$moved") (holds $(ls "$moved" | tr '\n' ' ')), deleted at the restart"
            else
                fail "cache folder moved to $(basename "$moved") without delete-at-restart entries"
            fi
        done
    done
}

# The driver in the scenario's Xvfb, on a desktop of that display: STEPS are the driver's
# steps (one a line), the rest the setup's command line.
drive() {
    local name=$1 steps=$2
    shift 2
    printf '%s\n' "$steps" >"$work/$name.steps"
    local code=0
    (cd "$work" && "$ROOT/scripts/with-xvfb" "$ROOT/scripts/wine-run" --prefix "$prefix" \
        "$support/desktop_run.exe" "$support/wizard_driver.exe" "wizard_$name" \
        "$name.steps" "$@") || code=$?
    expect "driver of $name" "$code" 0
}

windows_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

cancelled_wizard() {
    say "1. Cancel on the components page, Yes to the question: nothing installed"
    drive cancel "$(cat <<STEPS
page | $title - Welcome | welcome
click | BtnNext
page | $title - License Agreement | license
click | BtnNext
page | $title - Destination Folder | folder
click | BtnNext
page | $title - Components | components
click | BtnCancel
answer | $title - Corvelle Wizard | yes | cancel_question
exit | 0
STEPS
)" "$(windows_path "$setup/DemoSetup.exe")"
    check_removed "$default_target"
}

typed_folder='C:\My Apps\Demo\'
wizard_install() {
    say "2. The wizard installs into $typed_folder (typed; Back from the components page keeps it)"
    drive install "$(cat <<STEPS
page | $title - Welcome | welcome
click | BtnNext
page | $title - License Agreement | license
click | BtnNext
page | $title - Destination Folder | folder
text | FolderEdit | $default_target
type | FolderEdit | $typed_folder
click | BtnNext
page | $title - Components | components
click | BtnBack
page | $title - Destination Folder | folder_after_back
text | FolderEdit | $typed_folder
click | BtnNext
page | $title - Components | components_again
click | BtnNext
page | $title - Installing | progress
progress | ProgressBar | progress_moved
page | $title - Completed | finish
click | BtnFinish
exit | 0
STEPS
)" "$(windows_path "$setup/DemoSetup.exe")"
    check_installed "$typed_folder"
}

wizard_repair() {
    say "3. readme.txt deleted; the original setup, Repair, brings it back"
    rm -f "$(unix_path "$typed_folder")readme.txt"
    drive repair "$(cat <<STEPS
page | $title - Maintenance | maintenance
click | BtnNext
page | $title - Installing | repair_progress
progress | ProgressBar | repair_progress_moved
page | $title - Completed | repair_finish
click | BtnFinish
exit | 0
STEPS
)" "$(windows_path "$setup/DemoSetup.exe")"
    check_installed "$typed_folder"
}

wizard_remove() {
    local hive modify
    hive=$(entry_hive)
    modify=$(reg_value "$hive\\$uninstall_key" ModifyPath)
    say "4. The cached setup ($modify), Remove"
    drive remove "$(cat <<STEPS
page | $title - Maintenance | remove_maintenance
click | OptRemove
click | BtnNext
page | $title - Installing | remove_progress
page | $title - Completed | remove_finish
click | BtnFinish
exit | 0
STEPS
)" "$modify"
    check_removed "$typed_folder"
}

silent_pair() {
    say "5. Silent, no X display: DemoSetup.exe /s, then DemoSetup.exe /s REMOVE=TRUE"
    local code=0
    (cd "$setup" && env -u DISPLAY "$ROOT/scripts/wine-run" --prefix "$prefix" --arch "$arch" \
        DemoSetup.exe /s) || code=$?
    expect "exit code of /s" "$code" 0
    check_installed "$default_target"
    code=0
    (cd "$setup" && env -u DISPLAY "$ROOT/scripts/wine-run" --prefix "$prefix" --arch "$arch" \
        DemoSetup.exe /s REMOVE=TRUE) || code=$?
    expect "exit code of /s REMOVE=TRUE" "$code" 0
    check_removed "$default_target"
}

uninstall_string_removal() {
    say "6. Installed silently, removed through the entry's UninstallString (pages shown)"
    local code=0
    (cd "$setup" && env -u DISPLAY "$ROOT/scripts/wine-run" --prefix "$prefix" --arch "$arch" \
        DemoSetup.exe /s) || code=$?
    expect "exit code of /s" "$code" 0
    local hive command program
    hive=$(entry_hive)
    command=$(reg_value "$hive\\$uninstall_key" UninstallString)
    echo "  UninstallString: $command"
    program=${command#\"}
    program=${program%%\"*}
    drive uninstall "$(cat <<STEPS
page | $title - Installing | uninstall_progress
page | $title - Completed | uninstall_finish
click | BtnFinish
exit | 0
STEPS
)" "$program" ${command#*\" }
    check_removed "$default_target"
}

start_prefix
build_setup
cancelled_wizard
wizard_install
wizard_repair
wizard_remove
silent_pair
uninstall_string_removal

say "Screenshots of the pages"
ls "$artifacts"/wizard_*.png 2>/dev/null | sed 's/^/  /' || true
if [ $failures -eq 0 ]; then
    say "Every check passed: install, repair, removal, the silent pair and the extra cases"
else
    say "$failures check(s) FAILED"
    exit 1
fi
