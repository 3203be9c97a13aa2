# Sourced by the run and test scripts: starts a private Xvfb display and prepares a Wine
# prefix the way an installation of the programs would leave a user's machine.
#   orvane_start_xvfb [GEOMETRY] sets DISPLAY to a fresh Xvfb server (stopped by orvane_stop)
#   orvane_split_monitors LAYOUT splits that server's one wide screen into two monitors and
#                               has the prefix's Wine see them (after orvane_prepare_prefix)
#   orvane_start_window_manager runs openbox on that display, as a user's desktop has one
#   orvane_prepare_prefix DIR   sets WINEPREFIX to DIR, creating it on first use
#   orvane_stop                 ends the prefix's Wine processes, openbox and the Xvfb server
# and, for the test sandboxes (scripts/test-sandbox.sh):
#   orvane_make_template DIR    a prepared prefix to copy from, made once (no display needed)
#   orvane_copy_prefix FROM TO  a prefix of its own for one test, copied from the template
#   orvane_user_registry DIR VALUES  adds values to a stopped prefix's HKEY_CURRENT_USER
#   orvane_split_monitors N [WxH]  splits the display into N monitors of 1280 x 800 (or W x H)
#                               side by side

export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win32
# No Mono or Gecko installers, and no debugger: a crashing test fails at once instead of
# waiting in winedbg.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

orvane_xvfb_pid=
orvane_wm_pid=
# Xvfb chooses a free display number itself (-displayfd) and takes its lock atomically, so two
# runs on one machine can never pick, and then adopt, the same server.
orvane_start_xvfb() {
  local geometry=${1:-1280x800x24}
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -ac -noreset 3>"$numfile" >/dev/null 2>&1 &
  orvane_xvfb_pid=$!
  local i n
  for i in $(seq 1 100); do
    n=$(tr -dc 0-9 <"$numfile")
    if [ -n "$n" ]; then
      rm -f "$numfile"
      export DISPLAY=":$n"
      return 0
    fi
    kill -0 "$orvane_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  kill "$orvane_xvfb_pid" 2>/dev/null || true
  orvane_xvfb_pid=
  echo "could not start Xvfb" >&2
  return 1
}

orvane_start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  orvane_wm_pid=$!
  local i
  for i in $(seq 1 50); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      return 0
    fi
    kill -0 "$orvane_wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "could not start openbox" >&2
  return 1
}

orvane_prepare_prefix() {
  export WINEPREFIX=$1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # Real Windows links Tahoma to its CJK fonts by itself; Wine needs to be told.
  local link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  local face
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2"; do
    wine reg add "$link" /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
  # On our own Xvfb without a window manager, unmanaged windows spare every hide and
  # destroy a wait for a manager that never answers. With a manager (ours or the user's),
  # Wine's windows are managed, as on a desktop.
  if [ -n "$orvane_xvfb_pid" ] && [ -z "$orvane_wm_pid" ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  else
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
  fi
  # The parent suite's installation owns the settings folder; the programs never create it.
  local user
  user=$(ls "$WINEPREFIX/drive_c/users" | grep -v -x Public | head -n 1)
  ORVANE_APPDATA="$WINEPREFIX/drive_c/users/$user/AppData/Roaming"
  mkdir -p "$ORVANE_APPDATA/Brumelo"
  export ORVANE_APPDATA
}

# The template stays untouched once made: no Wine process ever runs in it again, so every copy
# starts from the same state. Its wineserver has ended before the mark is written.
orvane_make_template() {
  local dir=$1
  rm -rf "$dir"
  (
    unset DISPLAY
    orvane_xvfb_pid= orvane_wm_pid=
    orvane_prepare_prefix "$dir"
    wineserver -w
  ) || return 1
  touch "$dir/.orvane-template"
}

# A copy costs a fraction of a second and a few megabytes: the program files, which Wine only
# ever reads after wineboot wrote them, are hard links to the template's; everything else
# (registry, profile files, the user's folders) is a file of the copy's own. Wine rewrites its
# registry through a new file and writes profile files in place, so neither may be shared.
orvane_copy_prefix() {
  local from=$1 to=$2
  cp -al "$from" "$to" || return 1
  (
    cd "$from" &&
      find . -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
        -o -iname '*.nls' -o -iname '*.ocx' -o -iname '*.acm' -o -iname '*.cpl' -o -iname '*.tlb' \
        -o -iname '*.vxd' -o -iname '*.ax' -o -iname '*.ds' -o -iname '*.com' \) -print0 |
      xargs -0 -r cp -a --parents --remove-destination -t "$to"
  ) || return 1
  rm -f "$to/.orvane-template"
}

# Values for HKEY_CURRENT_USER, written into the registry file of a prefix whose wineserver is
# not running (it loads the file when it starts), which spares a Wine start per value. Each
# VALUES argument is one line of Wine's registry file format under its key:
#   orvane_user_registry DIR 'Software\\Wine\\X11 Driver' '"Managed"="N"' ...
orvane_user_registry() {
  local dir=$1 key=$2
  shift 2
  { printf '\n[%s] %s\n' "$key" "$(date +%s)"; printf '%s\n' "$@"; } >>"$dir/user.reg"
}

# The number of monitors of a layout: a count (the first monitor primary), or
#   dual-primary-left   two, the primary at (0, 0), the other at (1280, 0)
#   dual-primary-right  two, the primary on the right, the other at (-1280, 0)
orvane_monitor_count() {
  case "$1" in
    [1-9]) echo "$1" ;;
    dual-primary-left | dual-primary-right) echo 2 ;;
    *) echo "unknown monitor layout: $1" >&2; return 1 ;;
  esac
}

# One wide X screen (1280 x 800 for each monitor, started with -noreset so that the split
# outlives xrandr's connection) cut into monitors of 1280 x 800 side by side. Wine sees
# Xvfb's monitors as Xinerama screens, not RandR outputs, so the prefix needs
# "UseXRandR"="N" before Wine starts (orvane_user_registry), and Wine's 32-bit X libraries
# (scripts/setup.sh). A monitor whose name begins with "*" is the primary.
# An optional second argument gives another monitor size, WIDTHxHEIGHT (the screen must be
# as wide as all of them); each monitor's size in millimetres is that of 96 pixels an inch.
orvane_split_monitors() {
  local count primary=1 i name output size=${2:-1280x800} w h wmm hmm
  count=$(orvane_monitor_count "$1") || return 1
  [ "$1" = dual-primary-right ] && primary=2
  w=${size%x*} h=${size#*x}
  wmm=$((w * 254 / 960)) hmm=$((h * 254 / 960))
  for i in $(seq 1 "$count"); do
    name=ORVANE$i
    [ "$i" -eq "$primary" ] && name="*$name"
    output=none
    [ "$i" -eq 1 ] && output=screen
    xrandr --setmonitor "$name" "$w/${wmm}x$h/$hmm+$(((i - 1) * w))+0" "$output" >/dev/null ||
      return 1
  done
}

orvane_stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true
  if [ -n "$orvane_wm_pid" ]; then
    kill "$orvane_wm_pid" 2>/dev/null || true
    wait "$orvane_wm_pid" 2>/dev/null || true
    orvane_wm_pid=
  fi
  if [ -n "$orvane_xvfb_pid" ]; then
    kill "$orvane_xvfb_pid" 2>/dev/null || true
    wait "$orvane_xvfb_pid" 2>/dev/null || true
    orvane_xvfb_pid=
  fi
}
