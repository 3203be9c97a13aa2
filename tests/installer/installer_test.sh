#!/usr/bin/env bash
# The setup program under Wine. Builds the release programs and the setup programs from this
# build's sources, then runs each case in a fresh Wine prefix of its own, on the display the
# test run provides (DISPLAY), and reads the results back with install_probe.exe, the
# prefix's files and `wine reg`.
# The cases are one table at the end: a name, a case id (also its prefix folder) and the
# function that runs it. ctest runs each case as an entry of its own, side by side
# (tests/installer/CMakeLists.txt reads the table), after one entry that builds the programs.
#   installer_test.sh BUILD DEPS PROBE PLANTED_DLL [--build-only | --prebuilt] [CASE_ID...]
#     --build-only  builds the release, the setup program and the tests' two other setup
#                   programs, and runs no case
#     --prebuilt    runs the cases with what --build-only built, building nothing
#     CASE_ID...    runs only these cases (default: every case)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 deps=$2 probe=$3 planted=$4
shift 4
mode=build-and-run
case ${1:-} in
  --build-only) mode=build-only; shift ;;
  --prebuilt) mode=prebuilt; shift ;;
esac
. "$root/scripts/wine-env.sh"

# Every setup program here packs the tests' build of the setup plug-in. Wine keeps no access
# lists, so that build reads the folders named in ORVANE_SETUP_TEST_SAFE_FOLDERS as a stock
# volume root, and every other folder as Wine answers (owned by Wine's user, who may replace
# it): the volume root and the Tools folder the cases install under are safe, no other.
export ORVANE_SETUP_PLUGIN_DIR=$build/tests-bin/setup-plugin
export ORVANE_SETUP_TEST_SAFE_FOLDERS='C:\;C:\Tools'
version=$(sed -n 's/^#define ORVANE_VERSION_TEXT "\(.*\)"$/\1/p' "$root/resources/orvane_version.h")
setup=$build/OrvaneSetup-$version.exe
zip=$build/OrvaneViridel-$version.zip
release=$build-release/bin
programs=$build/installer-test/programs
NEWER_VERSION=1.1.0.0
newer_setup=$programs/newer/OrvaneSetup-$NEWER_VERSION.exe
faulty_setup=$programs/faulty/OrvaneSetup-$NEWER_VERSION.exe

if [ "$mode" != prebuilt ]; then
  rm -rf "$programs"
  mkdir -p "$programs/newer" "$programs/faulty"
  bash "$root/scripts/build-release.sh" "$build" "$deps" >/dev/null || exit 1
  bash "$root/scripts/build-installer.sh" "$build" >/dev/null || exit 1
  # A setup program of a newer version, around the same programs.
  ln -s "$build-release" "$programs/newer-release"
  ORVANE_SETUP_VERSION=$NEWER_VERSION bash "$root/scripts/build-installer.sh" "$programs/newer" >/dev/null || exit 1
  # The tests' setup program of the newer version whose last write fails once every file is
  # set aside.
  ln -s "$build-release" "$programs/faulty-release"
  ORVANE_SETUP_VERSION=$NEWER_VERSION ORVANE_SETUP_FAIL_LAST_WRITE=1 bash "$root/scripts/build-installer.sh" "$programs/faulty" >/dev/null || exit 1
  [ "$mode" = build-only ] && exit 0
fi
for file in "$setup" "$zip" "$newer_setup" "$faulty_setup" "$release/OrvaneViridel.exe" "$release/OrvaneVigil.exe"; do
  [ -f "$file" ] || { echo "installer_test: $file is missing: build it with --build-only first" >&2; exit 1; }
done

INSTDIR='C:\Program Files\Brumelo\OrvaneViridel'
LINK='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\OrvaneViridel.lnk'
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvaneViridel'
RUN_KEY_PATH='Software\Microsoft\Windows\CurrentVersion\Run'
RUN_KEY="HKCU\\$RUN_KEY_PATH"
STARTUP_APPROVED_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run'
AUTORUN="\"$INSTDIR\\OrvaneVigil.exe\" -orvaneviridel"
ACTIVE_SETUP_KEY='Software\Microsoft\Active Setup\Installed Components\Brumelo.OrvaneViridel'
RUN_ONCE_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\RunOnce'
UNINSTALLER='Uninstall OrvaneViridel.exe'
GREEN='204 232 207'
WHITE='255 255 255'

# A folder of this run's own, so that runs of other cases beside it touch nothing of it.
if [ $# -eq 0 ]; then
  work=$build/installer-test/all
else
  work=$build/installer-test/$(IFS=+; echo "$*")
fi
rm -rf "$work"
mkdir -p "$work"

# The machine of a user who has never installed the programs: no Brumelo folder yet. Copied
# from the test run's template prefix when there is one (scripts/test-sandbox.sh: prepared
# as orvane_prepare_prefix prepares one, without a window manager's setting), which costs a
# fraction of a second and no Wine start, where a new prefix costs a Wine start-up.
if [ -f "$build/sandbox/template/.orvane-template" ]; then
  orvane_copy_prefix "$build/sandbox/template" "$work/template" || exit 1
  export WINEPREFIX=$work/template
  export ORVANE_APPDATA=$WINEPREFIX/drive_c/users/$(ls "$WINEPREFIX/drive_c/users" | grep -v -x Public | head -n 1)/AppData/Roaming
else
  orvane_prepare_prefix "$work/template"
fi
rmdir "$ORVANE_APPDATA/Brumelo"
appdata=${ORVANE_APPDATA#"$WINEPREFIX"/}
wineserver -w
# Whatever happens, nothing of a case's prefix is left running.
trap 'wineserver -k >/dev/null 2>&1' EXIT

case_name=
failures=0
failed_cases=0
fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}
expect() {  # WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

# A case starts from a copy of the template, with a process that keeps the prefix's
# wineserver, and so the session's system colours, alive until the case ends.
begin_case() {
  case_name=$1
  failures=0
  echo "== $case_name"
  export WINEPREFIX=$work/$2
  # Wine's own program files are hard links to the template's: a case costs a few megabytes.
  orvane_copy_prefix "$work/template" "$WINEPREFIX" || fail "the prefix could not be copied"
  settings_dir=$WINEPREFIX/$appdata/Brumelo
  wine "$probe" window OrvaneTestKeeperNeverShown 900 >/dev/null 2>&1 &
}
end_case() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  if [ "$failures" -eq 0 ]; then
    echo "PASS [$case_name]"
    # A passed case's prefix is of no more use; a failed one stays for a look.
    rm -rf "$WINEPREFIX"
  else
    failed_cases=$((failed_cases + 1))
  fi
}

probe() { wine "$probe" "$@" 2>/dev/null | tr -d '\r'; }
# The host path of a path on the prefix's drive C.
host_path() { local p=${1#C:\\}; echo "$WINEPREFIX/drive_c/${p//\\//}"; }
# The data of one registry value, empty when the key or the value is missing.
# (The probe reads it: `wine reg query` shows what is not ASCII as question marks.)
reg_value() { probe regvalue "$1" "$2"; }
reg_key_exists() { wine reg query "$1" >/dev/null 2>&1; }
# Runs a check every 200 ms until it succeeds, or fails once SECONDS have passed by the clock.
wait_until() {  # SECONDS COMMAND...
  local deadline=$(( $(date +%s) + $1 ))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
# Runs a check every 200 ms for SECONDS by the clock; fails as soon as it fails once.
holds_for() {  # SECONDS COMMAND...
  local deadline=$(( $(date +%s) + $1 ))
  shift
  while [ "$(date +%s)" -lt "$deadline" ]; do
    "$@" || return 1
    sleep 0.2
  done
}
daemons() { probe processes OrvaneVigil.exe; }
daemon_running() { [ -n "$(daemons)" ]; }
uninstaller_gone() { [ -z "$(probe processes "$UNINSTALLER")$(probe processes Un.exe)" ]; }
# A daemon started after $started (milliseconds since 1970, as the probe gives them).
new_daemon_started() { daemons | awk -v t="$started" '$2 >= t { found = 1 } END { exit !found }'; }
one_daemon() { [ "$(daemons | grep -c .)" -eq 1 ]; }

install_silently() {  # [ARGUMENTS...]
  run_setup /S "$@"
  [ "$setup_exit" -eq 0 ] || fail "the setup program failed (exit $setup_exit)"
}
write_settings() {  # KEY=VALUE...
  { printf '[eye]\r\n'; printf '%s\r\n' "$@"; } > "$settings_dir/OrvaneViridel.ini"
}
# Opens the eye-care program the way a user does, from its Start-menu shortcut.
open_program() {
  wine start "$LINK" >/dev/null 2>&1
  expect "program showing the main window" "$(probe window OrvaneViridel 30)" "$INSTDIR\\OrvaneViridel.exe"
}
# Runs a command line that the uninstall entry holds, as written (its "_?=" folder may hold
# blanks, which Wine would quote as an argument), and keeps its exit code in registered_exit.
# The uninstaller waits for the copy of itself that does the work.
registered_exit=
run_registered() {  # VALUE
  LC_ALL=C.UTF-8 wine "$probe" run "$(reg_value "$UNINSTALL_KEY" "$1")" >"$work/exit-code" 2>/dev/null
  registered_exit=$(tr -d '\r' <"$work/exit-code")
}
expect_installed_files() {  # [FOLDER]
  local folder=${1:-$INSTDIR} name
  for name in OrvaneViridel.exe OrvaneVigil.exe; do
    cmp -s "$release/$name" "$(host_path "$folder\\$name")" || fail "$name is not the release build's"
  done
  [ -f "$(host_path "$folder\\$UNINSTALLER")" ] || fail "no $UNINSTALLER"
  [ -z "$(ls "$(host_path "$folder")" | grep -v -x -e OrvaneViridel.exe -e OrvaneVigil.exe -e "$UNINSTALLER")" ] ||
    fail "other files in the program folder: $(ls "$(host_path "$folder")" | tr '\n' ' ')"
}
# Each installed file's inode and modification time: a file replaced, even by the same
# bytes, gets new ones.
installed_file_ids() {
  (cd "$(host_path "$INSTDIR")" && stat -c '%n %i %Y' OrvaneViridel.exe OrvaneVigil.exe "$UNINSTALLER" 2>&1)
}
# Keeps a file open for reading, others allowed only to read it, until release_file.
holder=
hold_file() {  # WINDOWS_PATH
  wine "$probe" hold "$1" 300 > "$work/held" 2>/dev/null &
  holder=$!
  wait_until 20 grep -q held "$work/held" || fail "could not hold $1"
}
release_file() {
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  holder=
}
setup_exit=
run_setup() {  # ARGUMENTS...
  wine "$setup" "$@" >/dev/null 2>&1
  setup_exit=$?
}

# Runs the setup program with its arguments as one command line, passed on as written: Wine
# would quote an argument that holds blanks, and the setup program then ignores /D=. The
# exit code comes whole (a Unix parent sees only its low byte: 3010 as 194).
# The code goes through a file: a program the setup program starts may keep a pipe open.
run_setup_line() {  # ARGUMENTS [SETUP]
  LC_ALL=C.UTF-8 wine "$probe" run "\"$(winepath -w "${2:-$setup}" 2>/dev/null | tr -d '\r')\" $1" \
    >"$work/exit-code" 2>/dev/null
  setup_exit=$(tr -d '\r' <"$work/exit-code")
}
# The deletions and renames waiting for the next restart.
pending_renames() {
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null | tr -d '\r'
}
# Each installed file's inode, modification and change time: even a rename changes the last.
untouched_file_ids() {
  (cd "$(host_path "$INSTDIR")" && stat -c '%n %i %Y %Z' OrvaneViridel.exe OrvaneVigil.exe "$UNINSTALLER" 2>&1)
}
# The installation's daemon running with the reminder on, from the program as a user opens it.
start_with_reminder() {
  write_settings run=true interval=2 resttime=5
  open_program
  wait_until 20 daemon_running || fail "the installed program started no daemon"
}

autorun_for() { echo "\"$1\\OrvaneVigil.exe\" -orvaneviridel"; }

# --- The setup program and the zip as built, and a silent install on a new machine.
case_silent_install() {
  local size icon_widths name value files_kib estimate
  size=$(stat -c %s "$setup")
  # Under 4 MB with the pictures drawn for every shipped display scale.
  [ "$size" -lt $((4 * 1024 * 1024)) ] || fail "the setup program has $size bytes"
  icon_widths=$(identify -format '%w ' "$root/resources/viridel/OrvaneViridel.ico")
  expect "setup program's resources" "$(probe resources "$setup" | tr '\n' ';')" \
    "version $version;icon ${icon_widths% };"
  grep -a -q '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' "$setup" ||
    fail "the setup program's manifest does not declare DPI awareness"
  expect "zip contents" "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" "OrvaneVigil.exe OrvaneViridel.exe ReadMe.txt "
  for name in OrvaneViridel.exe OrvaneVigil.exe; do
    unzip -p "$zip" "$name" | cmp -s - "$release/$name" || fail "the zip's $name is not the release build's"
  done
  i686-w64-mingw32-objdump -h "$release/OrvaneViridel.exe" "$release/OrvaneVigil.exe" | grep -q debug &&
    fail "the release programs carry debug information"

  install_silently
  expect_installed_files
  [ -d "$settings_dir" ] || fail "no Brumelo folder in the user's application data"
  expect "shortcut target" "$(probe shortcut "$LINK")" "$INSTDIR\\OrvaneViridel.exe"
  while read -r name value; do
    expect "uninstall entry $name" "$(reg_value "$UNINSTALL_KEY" "$name")" "$value"
  done <<END
DisplayName OrvaneViridel
DisplayVersion $version
Publisher Brumelo
DisplayIcon $INSTDIR\\OrvaneViridel.exe,0
InstallLocation $INSTDIR
UninstallString "$INSTDIR\\$UNINSTALLER" _?=$INSTDIR
QuietUninstallString "$INSTDIR\\$UNINSTALLER" /S _?=$INSTDIR
END
  # The estimated size is in KiB, of what is in the folder.
  files_kib=$(( $(cat "$(host_path "$INSTDIR")"/* | wc -c) / 1024 ))
  estimate=$(( $(reg_value "$UNINSTALL_KEY" EstimatedSize) ))
  [ "$estimate" -ge $((files_kib - 4)) ] && [ "$estimate" -le $((files_kib + 4)) ] ||
    fail "estimated size $estimate KiB for $files_kib KiB of files"
  open_program
}

# --- Both switches on (daemon running, log-on entry written by the program, window colour
# green), the program open: a quiet uninstall gives everything back and keeps the settings.
case_silent_uninstall() {
  local settings_before
  install_silently
  write_settings run=true interval=2 resttime=5 viridelmode=true
  open_program
  wait_until 20 daemon_running || fail "the installed program started no daemon"
  expect "daemon" "$(daemons | cut -d' ' -f3-)" "$INSTDIR\\OrvaneVigil.exe"
  expect "log-on entry" "$(reg_value "$RUN_KEY" OrvaneVigil)" "$AUTORUN"
  expect "window colour with the mode on" "$(probe colour)" "$GREEN"
  settings_before=$(cat "$settings_dir/OrvaneViridel.ini")
  # The user turned the daemon off in the shell's list of programs started at log-on.
  wine reg add "$STARTUP_APPROVED_KEY" /v OrvaneVigil /t REG_BINARY /d 030000000000000000000000 /f >/dev/null 2>&1 ||
    fail "the startup list's mark could not be planted"

  run_registered QuietUninstallString
  wait_until 60 uninstaller_gone || fail "the uninstaller did not end"
  expect "window colour after uninstalling" "$(probe colour)" "$WHITE"
  expect "window colour of the next log-on" "$(reg_value 'HKCU\Control Panel\Colors' Window)" "$WHITE"
  expect "daemons after uninstalling" "$(daemons)" ""
  expect "eye-care programs after uninstalling" "$(probe processes OrvaneViridel.exe)" ""
  expect "log-on entry after uninstalling" "$(reg_value "$RUN_KEY" OrvaneVigil)" ""
  wine reg query "$STARTUP_APPROVED_KEY" /v OrvaneVigil >/dev/null 2>&1 && fail "the startup list's mark is still there"
  [ -e "$(host_path "$INSTDIR")" ] && fail "the program folder is still there"
  [ -e "$(host_path 'C:\Program Files\Brumelo')" ] && fail "the empty Brumelo program folder is still there"
  [ -e "$(host_path "$LINK")" ] && fail "the shortcut is still there"
  reg_key_exists "$UNINSTALL_KEY" && fail "the uninstall entry is still there"
  reg_key_exists "HKLM\\$ACTIVE_SETUP_KEY" && fail "the per-user set-up entry is still there"
  expect "settings file after uninstalling" "$(cat "$settings_dir/OrvaneViridel.ini" 2>&1)" "$settings_before"
}

# --- A new setup run over an installation whose daemon runs, with the program open: the old
# daemon ends, and exactly one daemon runs afterwards, started from the new files.
case_install_over() {
  local old_daemon daemon_list
  install_silently
  write_settings run=true interval=2 resttime=5
  open_program
  wait_until 20 daemon_running || fail "the installed program started no daemon"
  old_daemon=$(daemons)
  started=$(date +%s%3N)
  # Through a pipe, as a deployment tool that waits for all the setup program starts: the
  # daemon started again must not keep its caller waiting (a Wine program inherits the
  # caller's output unless it is started detached).
  timeout 90 bash -c '"$0" "$1" /S | cat' wine "$setup" >/dev/null 2>&1
  [ $(( $(date +%s%3N) - started )) -lt 60000 ] || fail "the setup program's caller waited for the daemon"
  expect_installed_files
  wait_until 20 new_daemon_started || fail "no daemon was started after the install (before: $old_daemon)"
  # A second daemon would end at once on the single-instance lock; give it the time to show.
  holds_for 2 one_daemon || fail "more than one daemon: $(daemons)"
  daemon_list=$(daemons)
  expect "daemon's file" "$(echo "$daemon_list" | cut -d' ' -f3-)" "$INSTDIR\\OrvaneVigil.exe"
  [ "$(echo "$daemon_list" | cut -d' ' -f2)" -ge "$started" ] || fail "the old daemon still runs: $daemon_list"
  expect "eye-care programs after installing over" "$(probe processes OrvaneViridel.exe)" ""
  expect "log-on entry after installing over" "$(reg_value "$RUN_KEY" OrvaneVigil)" "$AUTORUN"
}

# --- The uninstaller's own page: the box that removes the settings is off until ticked.
case_uninstall_settings() {
  install_silently
  write_settings run=false interval=3 resttime=10
  : > "$settings_dir/OrvaneViridel.ini.lock"   # what every write of the programs leaves
  # The uninstaller waits for its working copy, whose pages are driven meanwhile.
  run_registered UninstallString &
  local uninstaller=$!
  expect "settings box at first" "$(probe checkbox OrvaneViridel)" unchecked
  probe tick OrvaneViridel
  expect "settings box after the tick" "$(probe checkbox OrvaneViridel)" checked
  probe press OrvaneViridel   # Uninstall
  probe press OrvaneViridel   # Close, once the uninstaller is done
  wait "$uninstaller"
  expect "exit code" "$(tr -d '\r' <"$work/exit-code")" 0
  wait_until 30 uninstaller_gone || fail "the uninstaller did not end"
  [ -e "$settings_dir/OrvaneViridel.ini" ] && fail "the settings file is still there"
  [ -e "$settings_dir" ] && fail "the empty Brumelo settings folder is still there"
  [ -e "$(host_path "$INSTDIR")" ] && fail "the program folder is still there"
  reg_key_exists "$UNINSTALL_KEY" && fail "the uninstall entry is still there"
}

# --- An upgrade while the installed daemon's file is held open: the setup program fails
# (silently: it cancels), the old files stay exactly as they were, and the daemon it ended
# runs again from them.
case_upgrade_file_in_use() {
  local before
  install_silently
  write_settings run=true interval=2 resttime=5
  open_program
  wait_until 20 daemon_running || fail "the installed program started no daemon"
  before=$(installed_file_ids)
  hold_file "$INSTDIR\\OrvaneVigil.exe"
  started=$(date +%s%3N)
  run_setup /S
  [ "$setup_exit" -ne 0 ] || fail "the setup program exited 0 with the daemon's file in use"
  expect "installed files after the failed upgrade" "$(installed_file_ids)" "$before"
  expect_installed_files
  expect "version in the entry" "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" "$version"
  wait_until 20 new_daemon_started || fail "the daemon did not run again after the failed upgrade"
  expect "daemon's file" "$(daemons | cut -d' ' -f3-)" "$INSTDIR\\OrvaneVigil.exe"
  release_file
}

# --- A second installation into another folder moves the product there: the first folder,
# and everything that points into it, is gone.
case_second_install_elsewhere() {
  local moved='C:\Tools\OrvaneViridel'
  install_silently
  write_settings run=true interval=2 resttime=5
  open_program
  wait_until 20 daemon_running || fail "the installed program started no daemon"
  # Another user, logged on meanwhile, whose log-on entry names the first folder.
  local other=S-1-5-21-1111-2222-3333-1011
  mkdir -p "$WINEPREFIX/drive_c/users/other-1011"
  wine reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\$other" \
    /v ProfileImagePath /t REG_EXPAND_SZ /d '%SystemDrive%\users\other-1011' /f >/dev/null 2>&1
  wine reg add "HKCU\\Software\\OrvaneTestHive\\$RUN_KEY_PATH" /v OrvaneVigil /d "$AUTORUN" /f >/dev/null 2>&1
  probe savehive 'Software\OrvaneTestHive' 'C:\users\other-1011\NTUSER.DAT' || fail "no hive file for $other"
  wine reg delete 'HKCU\Software\OrvaneTestHive' /f >/dev/null 2>&1
  probe loadhive 'C:\users\other-1011\NTUSER.DAT' "$other" || fail "the hive of $other was not loaded"
  started=$(date +%s%3N)
  install_silently "/D=$moved"
  expect_installed_files "$moved"
  expect "the logged-on user's log-on entry" \
    "$(reg_value "HKU\\$other\\$RUN_KEY_PATH" OrvaneVigil)" "$(autorun_for "$moved")"
  [ -e "$(host_path "$INSTDIR")" ] && fail "the first folder is still there: $(ls "$(host_path "$INSTDIR")")"
  [ -e "$(host_path 'C:\Program Files\Brumelo')" ] && fail "the empty Brumelo program folder is still there"
  expect "entry's folder" "$(reg_value "$UNINSTALL_KEY" InstallLocation)" "$moved"
  expect "entry's uninstaller" "$(reg_value "$UNINSTALL_KEY" UninstallString)" "\"$moved\\$UNINSTALLER\" _?=$moved"
  expect "shortcut target" "$(probe shortcut "$LINK")" "$moved\\OrvaneViridel.exe"
  expect "log-on entry" "$(reg_value "$RUN_KEY" OrvaneVigil)" "$(autorun_for "$moved")"
  wait_until 20 new_daemon_started || fail "no daemon was started after the move"
  expect "daemon's file" "$(daemons | cut -d' ' -f3-)" "$moved\\OrvaneVigil.exe"
}

# --- An uninstall while the daemon's file is held open: that file goes at the next restart,
# the entry stays until then, and the restart finishes the removal.
case_uninstall_file_in_use() {
  local pending
  install_silently
  hold_file "$INSTDIR\\OrvaneVigil.exe"
  run_registered QuietUninstallString
  wait_until 60 uninstaller_gone || fail "the uninstaller did not end"
  [ -e "$(host_path "$INSTDIR\\OrvaneViridel.exe")" ] && fail "the program file is still there"
  [ -e "$(host_path "$INSTDIR\\OrvaneVigil.exe")" ] || fail "the held file is gone"
  reg_key_exists "$UNINSTALL_KEY" || fail "the entry went while a file remains"
  pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null)
  [[ $pending == *OrvaneVigil.exe* ]] || fail "the held file is not removed at the restart: $pending"
  expect "removal at the next log-on" "$(reg_value "$RUN_ONCE_KEY" OrvaneViridelUninstall)" "\"$INSTDIR\\$UNINSTALLER\" /S _?=$INSTDIR"
  release_file
  wineboot -r >/dev/null 2>&1
  # The restart removes the held file; the next log-on's uninstaller removes the rest.
  folder_gone() { [ ! -e "$(host_path "$INSTDIR")" ]; }
  wait_until 60 folder_gone || fail "the program folder is still there after the restart: $(ls "$(host_path "$INSTDIR")")"
  entry_gone() { ! reg_key_exists "$UNINSTALL_KEY"; }
  wait_until 60 entry_gone || fail "the entry is still there after the restart"
}

# --- A setup program older than the installed version, run silently, stops with an error
# and leaves the installation alone.
case_downgrade_refused() {
  local before
  wine "$newer_setup" /S >/dev/null 2>&1 || fail "the newer setup program failed"
  before=$(installed_file_ids)
  run_setup /S
  [ "$setup_exit" -ne 0 ] || fail "the older setup program exited 0 over a newer installation"
  expect "version in the entry" "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" "$NEWER_VERSION"
  expect "installed files" "$(installed_file_ids)" "$before"
}

# --- Copies of system libraries planted in the program folder are never loaded, neither by
# the eye-care program nor by the daemon. Wine prefers its own libraries, so the prefix is
# told to take the planted ones first, as Windows takes the first file its search finds.
# (Wine's own user32 loads version.dll as it starts, before any line of a program runs, so
# that name cannot be planted here.)
case_planted_libraries() {
  local folder name marks
  install_silently
  write_settings run=true interval=2 resttime=5
  folder=$(host_path "$INSTDIR")
  for name in wintrust bcrypt msimg32 oleacc wtsapi32; do
    cp "$planted" "$folder/$name.dll"
  done
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES;wintrust,bcrypt,msimg32,oleacc,wtsapi32=n,b" open_program
  wait_until 20 daemon_running || fail "the installed program started no daemon"
  marks=$(cd "$folder" && ls *.loaded 2>/dev/null | tr '\n' ' ')
  expect "planted libraries loaded" "$marks" ""
}

# --- A folder outside Program Files gets the rights Program Files has, set on the topmost
# folder the setup creates. Wine keeps no access lists: it turns one into the folder's Unix mode
# bits and shows the bits as a list of three entries (the system, its own user and everyone),
# and a folder made inside takes Wine's defaults, not its parent's list. Of the rights given,
# administrators, the system and users, none is everyone's, so everyone's entry must be gone
# from the topmost folder; a folder Wine made with its defaults lets everyone read it.
case_folder_permissions() {
  local folder='C:\Apps\EyeCare' acl
  install_silently "/D=$folder"
  expect_installed_files "$folder"
  acl=$(probe acl 'C:\Apps')
  [ -n "$acl" ] || fail "no access list for the folder"
  [[ $acl == *";;;WD)"* ]] && fail "everyone has rights on the folder: $acl"
}

# --- Every user who logs on gets the settings folder: the per-user set-up command, run as a
# user without the folder, creates it; the installing user is marked as done.
case_settings_folder_for_every_user() {
  local key="HKLM\\$ACTIVE_SETUP_KEY" stub
  install_silently
  stub=$(reg_value "$key" StubPath)
  [ -n "$stub" ] || fail "no per-user set-up command"
  expect "installing user's set-up version" "$(reg_value "HKCU\\$ACTIVE_SETUP_KEY" Version)" "$(reg_value "$key" Version)"
  rmdir "$settings_dir" || fail "the settings folder is not there or not empty"
  # What the command does counts, not its exit code, which the system ignores.
  probe run "$stub" >/dev/null || fail "the set-up command did not run"
  [ -d "$settings_dir" ] || fail "the set-up command made no settings folder"
  probe run "$stub" >/dev/null || fail "the set-up command did not run again"
  [ -d "$settings_dir" ] || fail "the settings folder went when the command ran again"
}

# --- Two builds of the same commit, in another folder, give the same bytes.
case_reproducible() {
  local other=$work/repro name
  mkdir -p "$other"
  bash "$root/scripts/build-release.sh" "$other" "$deps" >/dev/null 2>&1 || fail "the second release build failed"
  bash "$root/scripts/build-installer.sh" "$other" >/dev/null 2>&1 || fail "the second setup build failed"
  for name in OrvaneViridel.exe OrvaneVigil.exe; do
    cmp -s "$release/$name" "$other-release/bin/$name" || fail "$name differs between two builds"
  done
  cmp -s "$setup" "$other/OrvaneSetup-$version.exe" || fail "the setup program differs between two builds"
  cmp -s "$zip" "$other/OrvaneViridel-$version.zip" || fail "the zip differs between two builds"
}

# A release signed with the tests' throw-away certificate (made when the build was
# configured): every file it ships carries a signature osslsigncode accepts, and the
# installed program starts the signed daemon, whose digest it embeds.
case_signed_release() {
  local signed_build signed_programs signed_setup cert
  signed_build=$build/signed
  signed_programs=$signed_build-release/bin
  signed_setup=$signed_build/OrvaneSetup-$version.exe
  cert=$build/test-signing/standin.pem
  # Marked a test build: it goes without a timestamp (tests/scripts/ checks the stamp).
  export ORVANE_SIGN_CERT=$cert ORVANE_SIGN_KEY=$build/test-signing/standin.key ORVANE_SIGN_TEST_BUILD=1
  { bash "$root/scripts/build-release.sh" "$signed_build" "$deps" &&
    bash "$root/scripts/build-installer.sh" "$signed_build"; } >/dev/null || fail "the signed release was not built"
  unset ORVANE_SIGN_CERT ORVANE_SIGN_KEY ORVANE_SIGN_TEST_BUILD
  signed_by_cert() { osslsigncode verify -CAfile "$cert" -in "$1" >/dev/null 2>&1; }
  for file in "$signed_programs/OrvaneVigil.exe" "$signed_programs/OrvaneViridel.exe" "$signed_setup"; do
    signed_by_cert "$file" || fail "$(basename "$file") is not validly signed"
  done
  wine "$signed_setup" /S >/dev/null 2>&1 || fail "the signed setup program failed (exit $?)"
  for name in OrvaneViridel.exe OrvaneVigil.exe; do
    cmp -s "$signed_programs/$name" "$(host_path "$INSTDIR\\$name")" || fail "$name is not the signed build's"
  done
  signed_by_cert "$(host_path "$INSTDIR\\$UNINSTALLER")" || fail "the installed uninstaller is not validly signed"
  write_settings run=true interval=2 resttime=5
  open_program
  wait_until 20 daemon_running || fail "the signed program started no daemon"
  expect "daemon" "$(daemons | cut -d' ' -f3-)" "$INSTDIR\\OrvaneVigil.exe"
}

# --- Reinstalling into the installed folder, named another way each time: the installation
# stays, and so does the entry's spelling of it.
case_same_folder_other_spelling() {
  local short first_short spelling
  install_silently
  short=$(probe shortname "$INSTDIR")
  first_short=$(probe shortname 'C:\Program Files')'\Brumelo\OrvaneViridel'
  [[ $short == *'~'* ]] || fail "no short name for the program folder: $short"
  ln -s "$(host_path "$INSTDIR")" "$WINEPREFIX/drive_c/EyeLink"
  for spelling in "$short" "$first_short" 'C:\EyeLink' "$INSTDIR\\..\\OrvaneViridel" "$INSTDIR."; do
    run_setup_line "/S /D=$spelling"
    expect "exit code for $spelling" "$setup_exit" 0
    expect_installed_files
    expect "entry's folder after $spelling" "$(reg_value "$UNINSTALL_KEY" InstallLocation)" "$INSTDIR"
    [[ $(pending_renames) == *OrvaneVi* ]] && fail "deletions at the restart after $spelling: $(pending_renames)"
  done
  expect "shortcut target" "$(probe shortcut "$LINK")" "$INSTDIR\\OrvaneViridel.exe"
}

# --- A file left for the restart by an uninstall (or by a move away), then an installation
# into the same folder before the restart: the restart leaves the new files alone.
case_restart_after_reinstall() {  # uninstall | move
  install_silently
  start_with_reminder
  hold_file "$INSTDIR\\OrvaneVigil.exe"
  if [ "$1" = uninstall ]; then
    run_registered QuietUninstallString
    wait_until 60 uninstaller_gone || fail "the uninstaller did not end"
  else
    run_setup_line '/S /D=C:\Tools\OrvaneViridel'
    expect "exit code of the move away" "$setup_exit" 3010
  fi
  [[ $(pending_renames) == *OrvaneVigil.exe* ]] || fail "nothing is left for the restart: $(pending_renames)"
  release_file
  run_setup_line "/S /D=$INSTDIR"
  expect "exit code of the reinstall" "$setup_exit" 0
  expect_installed_files
  # A restart ends every program before it deletes anything; Wine deletes no running program.
  wine taskkill /F /IM OrvaneVigil.exe >/dev/null 2>&1
  wineboot -r >/dev/null 2>&1
  nothing_pending() { [[ $(pending_renames) != *Orvane* ]]; }
  wait_until 60 nothing_pending || fail "the restart left renames: $(pending_renames)"
  expect_installed_files
  expect "version in the entry" "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" "$version"
  expect "removal at the next log-on" "$(reg_value "$RUN_ONCE_KEY" OrvaneViridelUninstall)" ""
}

# --- A move away from a folder outside Program Files that left a held file for the restart,
# then a move back: the folder the setup made is taken back (not refused as copies someone
# placed), and the restart then removes nothing of it.
case_move_back_into_left_folder() {
  local tools='C:\Tools\OrvaneViridel'
  run_setup_line "/S /D=$tools"
  expect "exit code of the install" "$setup_exit" 0
  hold_file "$tools\\OrvaneVigil.exe"
  run_setup_line "/S /D=$INSTDIR"
  expect "exit code of the move away" "$setup_exit" 3010
  release_file
  run_setup_line "/S /D=$tools"
  expect "exit code of the move back" "$setup_exit" 0
  expect_installed_files "$tools"
  wineboot -r >/dev/null 2>&1
  nothing_pending() { [[ $(pending_renames) != *Orvane* ]]; }
  wait_until 60 nothing_pending || fail "the restart left renames: $(pending_renames)"
  expect_installed_files "$tools"

  # Moved away once more, and then on again: the folder left for the restart is no longer the
  # one the installation left, and its leftovers refuse a move into it until the restart.
  hold_file "$tools\\OrvaneVigil.exe"
  run_setup_line "/S /D=$INSTDIR"
  expect "exit code of the second move away" "$setup_exit" 3010
  release_file
  run_setup_line '/S /D=C:\Tools\Third'
  expect "exit code of the move on" "$setup_exit" 0
  run_setup_line "/S /D=$tools"
  expect "exit code of a move among leftovers" "$setup_exit" 2
  expect "installed folder" "$(reg_value "$UNINSTALL_KEY" InstallLocation)" 'C:\Tools\Third'
}

# --- An upgrade that fails once every file is set aside (its last write fails): every file
# comes back as it was, the same files, and the daemon it ended runs again.
case_rollback_after_set_aside() {
  local before
  install_silently
  start_with_reminder
  before=$(installed_file_ids)
  started=$(date +%s%3N)
  wine "$faulty_setup" /S >/dev/null 2>&1
  setup_exit=$?
  [ "$setup_exit" -ne 0 ] || fail "the failing setup program exited 0"
  expect "installed files after the rollback" "$(installed_file_ids)" "$before"
  expect_installed_files
  wait_until 20 new_daemon_started || fail "the daemon did not run again after the rollback"
  expect "daemon's file" "$(daemons | cut -d' ' -f3-)" "$INSTDIR\\OrvaneVigil.exe"
}

# --- An upgrade that fails while a program holds the new eye-care program's file (the tests'
# plug-in holds it from the put-back on): the other files come back at once, the held one's
# return is left for the restart, and the setup program says so with 3010, not 2. The entry
# names the installed version, and once the computer restarts the folder holds that version
# alone, with nothing set aside.
case_rollback_with_a_held_file() {
  local before
  install_silently
  before=$(installed_file_ids)
  ORVANE_SETUP_TEST_HELD_AT_PUT_BACK=OrvaneViridel.exe run_setup_line /S "$faulty_setup"
  expect "exit code" "$setup_exit" 3010
  expect "version in the entry" "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" "$version"
  expect "files put back at once" "$(installed_file_ids | grep -v '^OrvaneViridel.exe ')" \
    "$(grep -v '^OrvaneViridel.exe ' <<<"$before")"
  [[ $(pending_renames) == *'OrvaneViridel.exe.previous\0!\??\'*'OrvaneViridel.exe'* ]] ||
    fail "the old file's return is not left for the restart: $(pending_renames)"
  wineboot -r >/dev/null 2>&1
  nothing_pending() { [[ $(pending_renames) != *Orvane* ]]; }
  wait_until 60 nothing_pending || fail "the restart left renames: $(pending_renames)"
  expect "files after the restart" "$(installed_file_ids)" "$before"
  expect_installed_files
}

# --- A copy that an earlier run left set aside and that cannot be deleted stops the upgrade
# before anything is touched.
case_stale_copy_held() {
  local before
  install_silently
  start_with_reminder
  cp "$(host_path "$INSTDIR\\$UNINSTALLER")" "$(host_path "$INSTDIR\\$UNINSTALLER.previous")"
  hold_file "$INSTDIR\\$UNINSTALLER.previous"
  before=$(untouched_file_ids)
  started=$(date +%s%3N)
  run_setup /S
  expect "exit code" "$setup_exit" 2
  expect "installed files, not even renamed" "$(untouched_file_ids)" "$before"
  wait_until 20 new_daemon_started || fail "the daemon did not run again"
}

# --- A file that an upgrade cut off left set aside, held so that it cannot take its name
# again: a move to another folder stops before anything is written there, never going on
# from half an installation; once the file is let go, the move puts it back and goes on.
case_set_aside_copy_held() {
  local before moved='C:\Tools\OrvaneViridel'
  install_silently
  mv "$(host_path "$INSTDIR\\OrvaneViridel.exe")" "$(host_path "$INSTDIR\\OrvaneViridel.exe.previous")"
  hold_file "$INSTDIR\\OrvaneViridel.exe.previous"
  before=$(set_aside_file_ids)
  run_setup /S "/D=$moved"
  expect "exit code" "$setup_exit" 2
  expect "files, not even renamed" "$(set_aside_file_ids)" "$before"
  [ -e "$(host_path "$moved")" ] && fail "the move went on: $(ls "$(host_path "$moved")")"
  release_file
  install_silently "/D=$moved"
  expect_installed_files "$moved"
}
set_aside_file_ids() {
  (cd "$(host_path "$INSTDIR")" && stat -c '%n %i %Y %Z' OrvaneViridel.exe OrvaneViridel.exe.previous OrvaneVigil.exe "$UNINSTALLER" 2>&1)
}

# --- An existing folder of someone else's files is refused, rights and files untouched (Wine
# keeps no access lists: it shows a folder's Unix mode as one, so a change of rights shows); a
# new folder inside it is made, secured and removed again without touching the one above.
case_existing_folder_of_others() {
  local tools='C:\Tools' acl_before
  mkdir -p "$(host_path "$tools")"
  echo "notes" > "$(host_path "$tools\\readme.txt")"
  echo "another product" > "$(host_path "$tools\\uninstall.exe")"
  acl_before=$(probe acl "$tools")
  run_setup /S "/D=$tools"
  expect "exit code for a folder of other files" "$setup_exit" 2
  expect "the other product's uninstaller" "$(cat "$(host_path "$tools\\uninstall.exe")")" "another product"
  expect "files in the folder" "$(ls "$(host_path "$tools")" | tr '\n' ' ')" "readme.txt uninstall.exe "
  expect "rights of the folder" "$(probe acl "$tools")" "$acl_before"
  reg_key_exists "$UNINSTALL_KEY" && fail "an entry was written"

  # Copies of the programs that the setup did not install, outside Program Files: a user who
  # could make the folder could replace what then runs elevated, so it is refused as well.
  local copies='C:\Unzipped' copies_acl
  mkdir -p "$(host_path "$copies")"
  cp "$release/OrvaneViridel.exe" "$release/OrvaneVigil.exe" "$(host_path "$copies")/"
  copies_acl=$(probe acl "$copies")
  run_setup /S "/D=$copies"
  expect "exit code for copies of ours outside Program Files" "$setup_exit" 2
  cmp -s "$release/OrvaneVigil.exe" "$(host_path "$copies\\OrvaneVigil.exe")" ||
    fail "the copies were replaced"
  expect "files in the copies' folder" "$(ls "$(host_path "$copies")" | tr '\n' ' ')" \
    "OrvaneVigil.exe OrvaneViridel.exe "
  expect "rights of the copies' folder" "$(probe acl "$copies")" "$copies_acl"
  reg_key_exists "$UNINSTALL_KEY" && fail "an entry was written for the copies"

  install_silently "/D=$tools\\OrvaneViridel"
  expect_installed_files "$tools\\OrvaneViridel"
  [[ $(probe acl "$tools\\OrvaneViridel") == *";;;WD)"* ]] && fail "everyone has rights on the new folder"
  expect "rights of the folder above" "$(probe acl "$tools")" "$acl_before"
  run_registered QuietUninstallString
  wait_until 60 uninstaller_gone || fail "the uninstaller did not end"
  [ -e "$(host_path "$tools\\OrvaneViridel")" ] && fail "the program folder is still there"
  expect "files after the uninstall" "$(ls "$(host_path "$tools")" | tr '\n' ' ')" "readme.txt uninstall.exe "
  expect "rights after the uninstall" "$(probe acl "$tools")" "$acl_before"
}

# --- A network drive is refused; folders the setup made above the program folder go with it.
# (Wine's drive N: is a local folder that the prefix declares a network drive; Wine reads the
# drive types as it starts.)
case_network_and_created_folders() {
  local folder='C:\我的 程序\Orvane'
  mkdir -p "$WINEPREFIX/share"
  ln -s ../share "$WINEPREFIX/dosdevices/n:"
  wine reg add 'HKLM\Software\Wine\Drives' /v n: /d network /f >/dev/null 2>&1
  wineserver -k
  wineserver -w
  run_setup /S '/D=N:\OrvaneViridel'
  expect "exit code on a network drive" "$setup_exit" 2
  [ -e "$WINEPREFIX/share/OrvaneViridel" ] && fail "the setup program wrote to the network drive"

  run_setup_line "/S /D=$folder"
  expect "exit code" "$setup_exit" 0
  expect_installed_files "$folder"
  expect "entry's folder" "$(reg_value "$UNINSTALL_KEY" InstallLocation)" "$folder"
  run_registered QuietUninstallString
  wait_until 60 uninstaller_gone || fail "the uninstaller did not end"
  [ -e "$(host_path 'C:\我的 程序')" ] && fail "the folder the setup created is still there"
}

# --- An upgrade cut off once the program was set aside, then a move: the setup takes the
# folder for an installation and removes it. An uninstaller left in a folder that is not the
# registered installation removes that folder only, and ends no program of another folder.
case_half_upgraded_and_orphan() {
  local moved='C:\Tools\OrvaneViridel' orphan='C:\Orphan'
  install_silently
  mv "$(host_path "$INSTDIR\\OrvaneViridel.exe")" "$(host_path "$INSTDIR\\OrvaneViridel.exe.previous")"
  install_silently "/D=$moved"
  [ -e "$(host_path "$INSTDIR")" ] && fail "the half-upgraded folder is still there: $(ls "$(host_path "$INSTDIR")")"
  expect_installed_files "$moved"

  INSTDIR=$moved start_with_reminder
  cp -r "$(host_path "$moved")" "$(host_path "$orphan")"
  wine "$(host_path "$orphan\\$UNINSTALLER")" /S >/dev/null 2>&1
  wait_until 60 uninstaller_gone || fail "the uninstaller did not end"
  [ -e "$(host_path "$orphan")" ] && fail "the orphaned folder is still there"
  expect "entry's folder" "$(reg_value "$UNINSTALL_KEY" InstallLocation)" "$moved"
  expect "shortcut target" "$(probe shortcut "$LINK")" "$moved\\OrvaneViridel.exe"
  expect "log-on entry" "$(reg_value "$RUN_KEY" OrvaneVigil)" "$(autorun_for "$moved")"
  expect "daemon" "$(daemons | cut -d' ' -f3-)" "$moved\\OrvaneVigil.exe"
  expect_installed_files "$moved"
}

# --- Another user, at the next log-on after a move: the per-user set-up command runs again
# (its version rises), and points that user's log-on entry at the new folder. It is the
# daemon's log-on command, which shows nothing (no command interpreter). Wine has one user:
# the other user's values are set by hand, then the command runs as the system would run it
# at that user's log-on.
case_other_users_at_logon() {
  local key="HKLM\\$ACTIVE_SETUP_KEY" moved='C:\Tools\OrvaneViridel' version_before stub
  run_stub() { probe run "$(reg_value "$key" StubPath)" >/dev/null || fail "the set-up command did not run"; }
  set_value() { wine reg add "$1" /v "$2" /d "$3" /f >/dev/null 2>&1; }
  install_silently
  version_before=$(reg_value "$key" Version)
  install_silently "/D=$moved"
  [ "$(reg_value "$key" Version)" != "$version_before" ] || fail "the move left the set-up version as it was"
  stub=$(reg_value "$key" StubPath)
  expect "set-up command" "$stub" "\"$moved\\OrvaneVigil.exe\" logon"
  [[ ${stub,,} == *cmd.exe* || ${stub,,} == *reg.exe* ]] && fail "the set-up command runs a console program: $stub"
  set_value "$RUN_KEY" OrvaneVigil "$AUTORUN"
  run_stub
  expect "other user's log-on entry after the move" "$(reg_value "$RUN_KEY" OrvaneVigil)" "$(autorun_for "$moved")"
  wine reg delete "$RUN_KEY" /v OrvaneVigil /f >/dev/null 2>&1
  run_stub
  expect "log-on entry of a user whose reminder is off" "$(reg_value "$RUN_KEY" OrvaneVigil)" ""
  expect "daemons after the set-up command" "$(daemons)" ""
}

# --- Other users at an uninstall, in their own hives: profiles listed as Windows lists them,
# each with a hive file written by RegSaveKeyW from values set here. Two are logged on (their
# hives loaded under their ids), one is not (its hive is loaded for the edit and unloaded
# again), one has no hive file. Wine drops the edits of a hive it unloads, so the unloaded
# user's file cannot show them here (the eye-care program's own test shows them through a
# seam at the unload); that the uninstall loaded it and let it go again can be seen.
case_other_users_at_uninstall() {
  local sid profile name expected
  local -A colour=([S-1-5-21-1111-2222-3333-1001]=$GREEN [S-1-5-21-1111-2222-3333-1002]='10 20 30'
                   [S-1-5-21-1111-2222-3333-1003]=$GREEN [S-1-5-21-1111-2222-3333-1004]=)
  local -A logged_on=([S-1-5-21-1111-2222-3333-1001]=1 [S-1-5-21-1111-2222-3333-1002]=1)
  install_silently
  for sid in "${!colour[@]}"; do
    name=other-${sid##*-}
    mkdir -p "$WINEPREFIX/drive_c/users/$name"
    wine reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\$sid" \
      /v ProfileImagePath /t REG_EXPAND_SZ /d "%SystemDrive%\\users\\$name" /f >/dev/null 2>&1
    [ -n "${colour[$sid]}" ] || continue
    wine reg add "HKCU\\Software\\OrvaneTestHive\\Software\\Microsoft\\Windows\\CurrentVersion\\Run" \
      /v OrvaneVigil /d "$AUTORUN" /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\OrvaneTestHive\Control Panel\Colors' /v Window /d "${colour[$sid]}" /f >/dev/null 2>&1
    profile="C:\\users\\$name\\NTUSER.DAT"
    probe savehive 'Software\OrvaneTestHive' "$profile" || fail "no hive file for $sid"
    wine reg delete 'HKCU\Software\OrvaneTestHive' /f >/dev/null 2>&1
    if [ -n "${logged_on[$sid]:-}" ]; then
      probe loadhive "$profile" "$sid" || fail "the hive of $sid was not loaded"
    fi
  done
  run_registered QuietUninstallString
  wait_until 60 uninstaller_gone || fail "the uninstaller did not end"
  for sid in "${!logged_on[@]}"; do
    expect "log-on entry of $sid" "$(reg_value "HKU\\$sid\\Software\\Microsoft\\Windows\\CurrentVersion\\Run" OrvaneVigil)" ""
    [ "${colour[$sid]}" = "$GREEN" ] && expected=$WHITE || expected=${colour[$sid]}
    expect "window colour of $sid" "$(reg_value "HKU\\$sid\\Control Panel\\Colors" Window)" "$expected"
  done
  reg_key_exists 'HKU\OrvaneViridel-Uninstall' && fail "a user's hive was left loaded"
  probe loadhive 'C:\users\other-1003\NTUSER.DAT' OrvaneTestRead || fail "the unloaded user's hive file does not load"
  expect "the unloaded user's hive" "$(reg_value 'HKU\OrvaneTestRead\Control Panel\Colors' Window | grep -c .)" 1
  reg_key_exists "HKLM\\$ACTIVE_SETUP_KEY" && fail "the per-user set-up entry is still there"
  expect "files of the product after the uninstall" "$(ls "$(host_path "$INSTDIR")" 2>/dev/null)" ""
}

# --- The daemon started again after an upgrade is the user's shell's child, not the setup
# program's, when a shell runs (here a stand-in that registers its window as the shell's);
# without one it still starts (the case of an install over a running installation).
case_restart_under_shell() {
  local shell_pid daemon_line
  install_silently
  start_with_reminder
  wine "$probe" shell 300 > "$work/shell" 2>/dev/null &
  wait_until 20 grep -q '^shell ' "$work/shell" || fail "the stand-in shell did not start"
  shell_pid=$(sed -n 's/^shell \([0-9]*\).*/\1/p' "$work/shell")
  started=$(date +%s%3N)
  # Through a pipe, as in the case without a shell: nothing of the caller's may reach it.
  timeout 90 bash -c '"$0" "$1" /S | cat' wine "$setup" >/dev/null 2>&1
  [ $(( $(date +%s%3N) - started )) -lt 60000 ] || fail "the setup program's caller waited for the daemon"
  wait_until 20 new_daemon_started || fail "no daemon was started after the install"
  daemon_line=$(probe parent OrvaneVigil.exe)
  expect "the daemon's parent" "${daemon_line#* }" "$shell_pid"
}

# --- An upgrade ends only the programs of the installation: a copy of the daemon run from
# another folder goes on. The installed size counts the product's files, not what else the
# folder holds.
case_other_copies_and_size() {
  local portable='C:\Portable' copy product_kib estimate
  install_silently
  mkdir -p "$(host_path "$portable")"
  cp "$release/OrvaneVigil.exe" "$(host_path "$portable")/"
  # With the reminder on, or the copy would end by itself within a second.
  write_settings run=true interval=2 resttime=5
  wine "$(host_path "$portable\\OrvaneVigil.exe")" -OrvaneViridel >/dev/null 2>&1 &
  wait_until 20 daemon_running || fail "the copy of the daemon did not start"
  copy=$(daemons)
  [ -n "$copy" ] || fail "the copy of the daemon ended by itself"
  head -c 3000000 /dev/zero > "$(host_path "$INSTDIR\\notes.bin")"
  install_silently
  # The same process, by its id and start time (a daemon the setup program starts beside it
  # ends at once on the single-instance lock).
  expect "the other copy" "$(daemons | grep -x -F "$copy")" "$copy"
  product_kib=$(( $(cat "$(host_path "$INSTDIR")"/Orvane*.exe "$(host_path "$INSTDIR\\$UNINSTALLER")" | wc -c) / 1024 ))
  estimate=$(( $(reg_value "$UNINSTALL_KEY" EstimatedSize) ))
  [ "$estimate" -ge $((product_kib - 4)) ] && [ "$estimate" -le $((product_kib + 4)) ] ||
    fail "estimated size $estimate KiB for $product_kib KiB of the product's files"
}

# --- Folders the programs may not go to, each refused with exit 2 and nothing written: a drive
# that is not there (as a mapped drive is not for the elevated setup program), a folder
# above that others may replace (one a user made, which the tests' plug-in does not name
# safe), and a network share reached through a link on drive C (named as the Tools folder the
# tests' plug-in reads as safe, so that only its remoteness refuses it).
case_refused_folders() {
  local folder
  run_setup /S '/D=Q:\Apps'
  expect "exit code for a drive that is not there" "$setup_exit" 2
  mkdir -p "$(host_path 'C:\UserMade')"
  run_setup /S '/D=C:\UserMade\OrvaneViridel'
  expect "exit code under a folder a user made" "$setup_exit" 2
  [ -e "$(host_path 'C:\UserMade\OrvaneViridel')" ] && fail "the folder under the user's was made"
  mkdir -p "$WINEPREFIX/share"
  ln -s ../share "$WINEPREFIX/dosdevices/n:"
  ln -s ../share "$WINEPREFIX/drive_c/Tools"
  wine reg add 'HKLM\Software\Wine\Drives' /v n: /d network /f >/dev/null 2>&1
  wineserver -k
  wineserver -w
  run_setup /S '/D=C:\Tools\OrvaneViridel'
  expect "exit code for a share through a link" "$setup_exit" 2
  [ -e "$WINEPREFIX/share/OrvaneViridel" ] && fail "the setup program wrote to the share"
  for folder in "$INSTDIR" 'C:\UserMade\OrvaneViridel'; do
    [ -e "$(host_path "$folder")" ] && fail "$folder was made"
  done
  reg_key_exists "$UNINSTALL_KEY" && fail "an entry was written"
}

# --- A move away from a folder that also holds a user's file: the product's files go, the
# user's file and its folder stay, and nothing waits for the restart (exit 0).
case_move_with_a_users_file() {
  local moved='C:\Tools\OrvaneViridel'
  install_silently
  echo "mine" > "$(host_path "$INSTDIR\\my-notes.txt")"
  run_setup_line "/S /D=$moved"
  expect "exit code of the move" "$setup_exit" 0
  expect_installed_files "$moved"
  expect "the old folder" "$(ls "$(host_path "$INSTDIR")" | tr '\n' ' ')" "my-notes.txt "
  [[ $(pending_renames) == *Orvane* ]] && fail "left for the restart: $(pending_renames)"
}

# --- The uninstaller as the entry names it, with the daemon's file held: it ends only once the
# removal is done, with 3010 for the file left for the restart; without a held file, with 0
# and nothing of the product left.
case_registered_uninstaller_waits() {
  install_silently
  hold_file "$INSTDIR\\OrvaneVigil.exe"
  run_registered QuietUninstallString
  expect "exit code with a held file" "$registered_exit" 3010
  [ -e "$(host_path "$INSTDIR\\OrvaneViridel.exe")" ] && fail "the program file was still there when it ended"
  [[ $(pending_renames) == *OrvaneVigil.exe* ]] || fail "nothing was left for the restart when it ended"
  release_file
  install_silently
  run_registered QuietUninstallString
  expect "exit code" "$registered_exit" 0
  [ -e "$(host_path "$INSTDIR\\OrvaneViridel.exe")" ] && fail "the program file was still there when it ended"
  reg_key_exists "$UNINSTALL_KEY" && fail "the entry was still there when it ended"
  folder_gone() { [ ! -e "$(host_path "$INSTDIR")" ]; }
  wait_until 20 folder_gone || fail "the program folder stays: $(ls "$(host_path "$INSTDIR")")"
}

# --- An uninstaller outside the registered folder that meets a held file: its files and its
# folder go at the restart; the registered installation stays as it was.
case_orphan_with_a_held_file() {
  local orphan='C:\Orphan'
  install_silently
  cp -r "$(host_path "$INSTDIR")" "$(host_path "$orphan")"
  hold_file "$orphan\\OrvaneVigil.exe"
  wine "$(host_path "$orphan\\$UNINSTALLER")" /S >/dev/null 2>&1
  wait_until 60 uninstaller_gone || fail "the uninstaller did not end"
  [[ $(pending_renames) == *Orphan\\OrvaneVigil.exe* ]] || fail "the held file is not removed at the restart: $(pending_renames)"
  release_file
  wineboot -r >/dev/null 2>&1
  orphan_gone() { [ ! -e "$(host_path "$orphan")" ]; }
  wait_until 60 orphan_gone || fail "the orphan's folder stays after the restart: $(ls "$(host_path "$orphan")")"
  expect_installed_files
  expect "entry's folder" "$(reg_value "$UNINSTALL_KEY" InstallLocation)" "$INSTDIR"
}

# name | case id (its prefix folder) | function and its arguments
# A line of its own per case: tests/installer/CMakeLists.txt registers an entry for each id.
# INSTALLER_CASES (a regular expression) runs only the cases whose names match.
declare -A wanted=()
for id in "$@"; do wanted[$id]=1; done
ran=0
while IFS='|' read -r -u 3 name id function; do
  [ $# -eq 0 ] || [ -n "${wanted[$id]:-}" ] || continue
  unset "wanted[$id]"
  [[ $name =~ ${INSTALLER_CASES:-.} ]] || continue
  case_start=$(date +%s)
  begin_case "$name" "$id"
  $function
  [ -n "$holder" ] && release_file
  end_case
  echo "   [$case_name] took $(($(date +%s) - case_start)) s"
  ran=$((ran + 1))
done 3<<END
silent install|silent-install|case_silent_install
silent uninstall with the colour mode and the reminder on|silent-uninstall|case_silent_uninstall
install over a running installation with the reminder on|install-over|case_install_over
uninstall with the settings box ticked|uninstall-settings|case_uninstall_settings
upgrade with the daemon's file held open|upgrade-in-use|case_upgrade_file_in_use
second install into another folder|second-folder|case_second_install_elsewhere
uninstall with the daemon's file held open|uninstall-in-use|case_uninstall_file_in_use
older setup over a newer installation, silently|downgrade|case_downgrade_refused
libraries planted in the program folder|planted|case_planted_libraries
folder outside Program Files (Wine-limited: mode bits for rights)|permissions|case_folder_permissions
settings folder for every user|every-user|case_settings_folder_for_every_user
two builds of one commit|reproducible|case_reproducible
signed release|signed-release|case_signed_release
the installed folder by another name|same-folder|case_same_folder_other_spelling
restart after an uninstall with a held file and a reinstall|restart-uninstall|case_restart_after_reinstall uninstall
restart after a move away with a held file and a move back|restart-move|case_restart_after_reinstall move
rollback once every file is set aside|rollback|case_rollback_after_set_aside
rollback with the new program's file held|rollback-held|case_rollback_with_a_held_file
move back into the folder a move left for the restart|move-back|case_move_back_into_left_folder
stale copy set aside and held|stale-copy|case_stale_copy_held
a copy left set aside and held at the restore|restore-held|case_set_aside_copy_held
existing folder of other files or of copies of ours|others-folder|case_existing_folder_of_others
a network drive, and the folders the setup created|created-folders|case_network_and_created_folders
half-upgraded folder and an orphaned uninstaller|orphan|case_half_upgraded_and_orphan
other copies and the installed size|other-copies|case_other_copies_and_size
other users at their next log-on|other-users|case_other_users_at_logon
other users' hives at an uninstall|other-hives|case_other_users_at_uninstall
daemon restarted under the user's shell|under-shell|case_restart_under_shell
folders refused: no such drive, a replaceable folder above, a share through a link|refused-folders|case_refused_folders
move away from a folder that holds a user's file|users-file|case_move_with_a_users_file
the registered uninstaller's wait and exit code|registered-uninstaller|case_registered_uninstaller_waits
an orphaned uninstaller that meets a held file|orphan-held|case_orphan_with_a_held_file
END


if [ ${#wanted[@]} -gt 0 ]; then
  echo "installer_test: no such case: ${!wanted[*]}" >&2
  exit 2
fi
echo "installer cases: $ran run, $failed_cases failed"
[ "$failed_cases" -eq 0 ]
