#!/usr/bin/env bash
# The setup program under Wine. Builds the release programs and the setup program from this
# build's sources, then runs each case in a fresh Wine prefix of its own, on the display the
# test run provides (DISPLAY), and reads the results back with install_probe.exe, the
# prefix's files and `wine reg`.
#   installer_test.sh BUILD DEPS PROBE
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 deps=$2 probe=$3
. "$root/scripts/wine-env.sh"

bash "$root/scripts/build-release.sh" "$build" "$deps" >/dev/null || exit 1
bash "$root/scripts/build-installer.sh" "$build" >/dev/null || exit 1
version=$(sed -n 's/^#define ORVANE_VERSION_TEXT "\(.*\)"$/\1/p' "$root/resources/orvane_version.h")
setup=$build/OrvaneSetup-$version.exe
zip=$build/OrvaneViridel-$version.zip
release=$build-release/bin

INSTDIR='C:\Program Files\Brumelo\OrvaneViridel'
LINK='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\OrvaneViridel.lnk'
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvaneViridel'
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
AUTORUN="\"$INSTDIR\\OrvaneVigil.exe\" -orvaneviridel"
GREEN='204 232 207'
WHITE='255 255 255'

work=$build/installer-test
rm -rf "$work"
mkdir -p "$work"

# The machine of a user who has never installed the programs: no Brumelo folder yet.
orvane_prepare_prefix "$work/template"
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
  cp -a "$work/template" "$WINEPREFIX"
  settings_dir=$WINEPREFIX/$appdata/Brumelo
  wine "$probe" window OrvaneTestKeeperNeverShown 900 >/dev/null 2>&1 &
}
end_case() {
  wineserver -k >/dev/null 2>&1
  if [ "$failures" -eq 0 ]; then
    echo "PASS [$case_name]"
  else
    failed_cases=$((failed_cases + 1))
  fi
}

probe() { wine "$probe" "$@" 2>/dev/null | tr -d '\r'; }
# The host path of a path on the prefix's drive C.
host_path() { local p=${1#C:\\}; echo "$WINEPREFIX/drive_c/${p//\\//}"; }
# The data of one registry value, empty when the key or the value is missing.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 \{4\}REG_[A-Z_]* \{4\}//p"
}
reg_key_exists() { wine reg query "$1" >/dev/null 2>&1; }
# Runs a check every 200 ms until it succeeds or SECONDS have passed.
wait_until() {  # SECONDS COMMAND...
  local seconds=$1 i
  shift
  for i in $(seq 1 $((seconds * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
daemons() { probe processes OrvaneVigil.exe; }
daemon_running() { [ -n "$(daemons)" ]; }
uninstaller_gone() { [ -z "$(probe processes Uninstall.exe)$(probe processes Un.exe)" ]; }

install_silently() {
  wine "$setup" /S >/dev/null 2>&1 || fail "the setup program failed (exit $?)"
}
write_settings() {  # KEY=VALUE...
  { printf '[eye]\r\n'; printf '%s\r\n' "$@"; } > "$settings_dir/OrvaneViridel.ini"
}
# Opens the eye-care program the way a user does, from its Start-menu shortcut.
open_program() {
  wine start "$LINK" >/dev/null 2>&1
  expect "program showing the main window" "$(probe window OrvaneViridel 30)" "$INSTDIR\\OrvaneViridel.exe"
}
# Runs a command line that the uninstall entry holds, a quoted program and its arguments.
# The uninstaller goes on from a copy of itself and ends at once.
run_registered() {  # VALUE
  local command exe
  command=$(reg_value "$UNINSTALL_KEY" "$1")
  exe=${command#\"}
  exe=${exe%%\"*}
  wine "$exe" ${command:${#exe}+2} >/dev/null 2>&1
}
expect_installed_files() {
  local name
  for name in OrvaneViridel.exe OrvaneVigil.exe; do
    cmp -s "$release/$name" "$(host_path "$INSTDIR\\$name")" || fail "$name is not the release build's"
  done
  [ -f "$(host_path "$INSTDIR\\Uninstall.exe")" ] || fail "no Uninstall.exe"
}

# --- The setup program and the zip as built, and a silent install on a new machine.
begin_case "silent install" silent-install
size=$(stat -c %s "$setup")
[ "$size" -lt $((2 * 1024 * 1024)) ] || fail "the setup program has $size bytes"
icon_widths=$(identify -format '%w ' "$root/resources/viridel/OrvaneViridel.ico")
expect "setup program's resources" "$(probe resources "$setup" | tr '\n' ';')" \
  "version $version;icon ${icon_widths% };"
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
done <<EOF
DisplayName OrvaneViridel
DisplayVersion $version
Publisher Brumelo
DisplayIcon $INSTDIR\\OrvaneViridel.exe,0
UninstallString "$INSTDIR\\Uninstall.exe"
QuietUninstallString "$INSTDIR\\Uninstall.exe" /S
EOF
# The estimated size is in KiB, of what is in the folder.
files_kib=$(( $(cat "$(host_path "$INSTDIR")"/* | wc -c) / 1024 ))
estimate=$(( $(reg_value "$UNINSTALL_KEY" EstimatedSize) ))
[ "$estimate" -ge $((files_kib - 4)) ] && [ "$estimate" -le $((files_kib + 4)) ] ||
  fail "estimated size $estimate KiB for $files_kib KiB of files"
open_program
end_case

# --- Both switches on (daemon running, log-on entry written by the program, window colour
# green), the program open: a quiet uninstall gives everything back and keeps the settings.
begin_case "silent uninstall with the colour mode and the reminder on" silent-uninstall
install_silently
write_settings run=true interval=2 resttime=5 viridelmode=true
open_program
wait_until 20 daemon_running || fail "the installed program started no daemon"
expect "daemon" "$(daemons | cut -d' ' -f3-)" "$INSTDIR\\OrvaneVigil.exe"
expect "log-on entry" "$(reg_value "$RUN_KEY" OrvaneVigil)" "$AUTORUN"
expect "window colour with the mode on" "$(probe colour)" "$GREEN"
settings_before=$(cat "$settings_dir/OrvaneViridel.ini")

run_registered QuietUninstallString
wait_until 60 uninstaller_gone || fail "the uninstaller did not end"
expect "window colour after uninstalling" "$(probe colour)" "$WHITE"
expect "window colour of the next log-on" "$(reg_value 'HKCU\Control Panel\Colors' Window)" "$WHITE"
expect "daemons after uninstalling" "$(daemons)" ""
expect "eye-care programs after uninstalling" "$(probe processes OrvaneViridel.exe)" ""
expect "log-on entry after uninstalling" "$(reg_value "$RUN_KEY" OrvaneVigil)" ""
[ -e "$(host_path "$INSTDIR")" ] && fail "the program folder is still there"
[ -e "$(host_path 'C:\Program Files\Brumelo')" ] && fail "the empty Brumelo program folder is still there"
[ -e "$(host_path "$LINK")" ] && fail "the shortcut is still there"
reg_key_exists "$UNINSTALL_KEY" && fail "the uninstall entry is still there"
expect "settings file after uninstalling" "$(cat "$settings_dir/OrvaneViridel.ini" 2>&1)" "$settings_before"
end_case

# --- A new setup run over an installation whose daemon runs, with the program open: the old
# daemon ends, and exactly one daemon runs afterwards, started from the new files.
begin_case "install over a running installation with the reminder on" install-over
install_silently
write_settings run=true interval=2 resttime=5
open_program
wait_until 20 daemon_running || fail "the installed program started no daemon"
old_daemon=$(daemons)
started=$(date +%s%3N)
install_silently
expect_installed_files
new_daemon_started() { daemons | awk -v t="$started" '$2 >= t { found = 1 } END { exit !found }'; }
wait_until 20 new_daemon_started || fail "no daemon was started after the install (before: $old_daemon)"
# A second daemon would end at once on the single-instance lock; give it the time to show.
sleep 2
daemon_list=$(daemons)
expect "daemons after installing over" "$(echo "$daemon_list" | grep -c .)" 1
expect "daemon's file" "$(echo "$daemon_list" | cut -d' ' -f3-)" "$INSTDIR\\OrvaneVigil.exe"
[ "$(echo "$daemon_list" | cut -d' ' -f2)" -ge "$started" ] || fail "the old daemon still runs: $daemon_list"
expect "eye-care programs after installing over" "$(probe processes OrvaneViridel.exe)" ""
expect "log-on entry after installing over" "$(reg_value "$RUN_KEY" OrvaneVigil)" "$AUTORUN"
end_case

# --- The uninstaller's own page: the box that removes the settings is off until ticked.
begin_case "uninstall with the settings box ticked" uninstall-settings
install_silently
write_settings run=false interval=3 resttime=10
run_registered UninstallString
expect "settings box at first" "$(probe checkbox OrvaneViridel)" unchecked
probe tick OrvaneViridel
expect "settings box after the tick" "$(probe checkbox OrvaneViridel)" checked
probe press OrvaneViridel   # Uninstall
probe press OrvaneViridel   # Close, once the uninstaller is done
wait_until 30 uninstaller_gone || fail "the uninstaller did not end"
[ -e "$settings_dir/OrvaneViridel.ini" ] && fail "the settings file is still there"
[ -e "$settings_dir" ] && fail "the empty Brumelo settings folder is still there"
[ -e "$(host_path "$INSTDIR")" ] && fail "the program folder is still there"
reg_key_exists "$UNINSTALL_KEY" && fail "the uninstall entry is still there"
end_case

# --- A release signed with the tests' throw-away certificate (made when the build was
# configured): every file it ships carries a signature osslsigncode accepts, and the
# installed program starts the signed daemon, whose digest it embeds.
begin_case "signed release" signed-release
signed_build=$build/signed
signed_programs=$signed_build-release/bin
signed_setup=$signed_build/OrvaneSetup-$version.exe
cert=$build/test-signing/standin.pem
export ORVANE_SIGN_CERT=$cert ORVANE_SIGN_KEY=$build/test-signing/standin.key
{ bash "$root/scripts/build-release.sh" "$signed_build" "$deps" &&
  bash "$root/scripts/build-installer.sh" "$signed_build"; } >/dev/null || fail "the signed release was not built"
unset ORVANE_SIGN_CERT ORVANE_SIGN_KEY
signed_by_cert() { osslsigncode verify -CAfile "$cert" -in "$1" >/dev/null 2>&1; }
for file in "$signed_programs/OrvaneVigil.exe" "$signed_programs/OrvaneViridel.exe" "$signed_setup"; do
  signed_by_cert "$file" || fail "$(basename "$file") is not validly signed"
done
wine "$signed_setup" /S >/dev/null 2>&1 || fail "the signed setup program failed (exit $?)"
for name in OrvaneViridel.exe OrvaneVigil.exe; do
  cmp -s "$signed_programs/$name" "$(host_path "$INSTDIR\\$name")" || fail "$name is not the signed build's"
done
signed_by_cert "$(host_path "$INSTDIR\\Uninstall.exe")" || fail "the installed uninstaller is not validly signed"
write_settings run=true interval=2 resttime=5
open_program
wait_until 20 daemon_running || fail "the signed program started no daemon"
expect "daemon" "$(daemons | cut -d' ' -f3-)" "$INSTDIR\\OrvaneVigil.exe"
end_case

echo "installer cases: $failed_cases failed"
[ "$failed_cases" -eq 0 ]
