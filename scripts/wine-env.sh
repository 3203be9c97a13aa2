# Sourced by the run and test scripts: starts a private Xvfb display and prepares a Wine
# prefix the way an installation of the programs would leave a user's machine.
#   orvane_start_xvfb [GEOMETRY] sets DISPLAY to a fresh Xvfb server (stopped by orvane_stop)
#   orvane_split_monitors LAYOUT splits that server's one wide screen into two monitors and
#                               has the prefix's Wine see them (after orvane_prepare_prefix)
#   orvane_start_window_manager runs openbox on that display, as a user's desktop has one
#   orvane_prepare_prefix DIR   sets WINEPREFIX to DIR, creating it on first use
#   orvane_stop                 ends the prefix's Wine processes, openbox and the Xvfb server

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

# Two monitors of 1280 x 800 side by side on an Xvfb screen of 2560 x 800 (started with
# orvane_start_xvfb 2560x800x24; -noreset keeps the split once xrandr disconnects). Layouts:
#   dual-primary-left   the primary at (0, 0), the other at (1280, 0)
#   dual-primary-right  the primary on the right, the other at (-1280, 0)
# Xvfb's monitors are Xinerama screens to Wine, not RandR outputs, so Wine is told to ask
# Xinerama (UseXRandR=N), which needs its 32-bit X libraries (scripts/setup.sh).
orvane_split_monitors() {
  local left=LEFT right=RIGHT
  case "$1" in
    dual-primary-left) left='*LEFT' ;;
    dual-primary-right) right='*RIGHT' ;;
    *) echo "unknown monitor layout: $1" >&2; return 1 ;;
  esac
  xrandr --setmonitor "$left" 1280/338x800/211+0+0 screen >/dev/null
  xrandr --setmonitor "$right" 1280/338x800/211+1280+0 none >/dev/null
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1
  # Wine's desktop process reads the monitors once at its start: begin afresh.
  wineserver -k >/dev/null 2>&1 || true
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
