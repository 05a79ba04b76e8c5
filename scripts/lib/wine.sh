# The project's own Wine: one prefix, one Xvfb display, one persistent wineserver and a
# keeper process, all under the build folder. Sourced by the scripts and the test wrapper.
#
# WINE_SESSION names another such set beside it (build/wine-NAME): the tests that drive the
# real pointer and keyboard, read the screen or take the foreground run in the desktop sessions
# ("desktop", "desktop2", ...), where no other test's window can come up over theirs and take
# their input.

PROJECT_ROOT=${PROJECT_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
BUILD_ROOT=${BUILD_ROOT:-$PROJECT_ROOT/build}
WINE_STATE=$BUILD_ROOT/wine${WINE_SESSION:+-$WINE_SESSION}
# Bump when the prefix preparation changes, so that old prefixes are prepared again.
WINE_PREFIX_VERSION=3

# Wine's 32-bit loader (Debian's wine32:i386), where the kernel runs 32-bit code. The 64-bit
# one stays WINELOADER: Wine takes the other from its name when a process starts one of the
# other width.
WINE32_LOADER=/usr/lib/wine/wine
# The system DLLs of Wine's 64-bit half (Debian's libwine).
WINE64_DLLS=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

export WINEPREFIX=$WINE_STATE/prefix
export WINEARCH=win64
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
# Code page 936, as on the users' systems (needs the generated zh_CN.UTF-8 locale).
unset LC_ALL LC_CTYPE
export LANG=zh_CN.UTF-8
# A home of its own holds the null sound device, so MCI works without a sound card.
export HOME=$WINE_STATE/home

wine_lock() {
  mkdir -p "$WINE_STATE"
  exec {WINE_LOCK_FD}>"$WINE_STATE/lock"
  flock "$WINE_LOCK_FD"
}

wine_unlock() {
  flock -u "$WINE_LOCK_FD"
  exec {WINE_LOCK_FD}>&-
}

# Starts the project's Xvfb unless it already runs; exports its DISPLAY.
display_start() {
  local file=$WINE_STATE/display
  if [ -f "$file" ]; then
    local number
    number=$(cat "$file")
    if DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$number"
      return 0
    fi
  fi
  local fifo=$WINE_STATE/displayfd
  rm -f "$fifo"
  mkfifo "$fifo"
  setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 </dev/null &
  echo $! >"$WINE_STATE/xvfb.pid"
  local number
  read -r -t 20 number <"$fifo"
  rm -f "$fifo"
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; return 1; }
  echo "$number" >"$file"
  export DISPLAY=":$number"
}

wine_write_registry() {
  local reg=$WINE_STATE/project.reg
  python3 - "$reg" <<'PY'
import sys
replacements = {
    "微软雅黑": "WenQuanYi Micro Hei", "Microsoft YaHei": "WenQuanYi Micro Hei",
    "黑体": "WenQuanYi Zen Hei", "SimHei": "WenQuanYi Zen Hei",
    "宋体": "WenQuanYi Zen Hei Sharp", "SimSun": "WenQuanYi Zen Hei Sharp",
    "新宋体": "WenQuanYi Zen Hei Sharp", "NSimSun": "WenQuanYi Zen Hei Sharp",
    "Arial": "Liberation Sans", "Microsoft Sans Serif": "Liberation Sans",
    "Times New Roman": "Liberation Serif", "Courier New": "Liberation Mono",
}
lines = ["Windows Registry Editor Version 5.00", "",
         "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]"]
lines += ['"%s"="%s"' % item for item in replacements.items()]
lines += ["", "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]", '"Managed"="N"',
          "", "[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]", '"ShowCrashDialog"=dword:00000000', ""]
# The user's Internet options: a direct connection. Without them the system's default asks for
# proxy discovery, which looks for a proxy on the network (DHCP, DNS) before each download.
settings = [0x46, 0, 1, 0, 0, 0] + [0] * 8
lines += ["[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections]",
          '"DefaultConnectionSettings"=hex:' + ",".join("%02x" % b for n in settings for b in n.to_bytes(4, "little")), ""]
with open(sys.argv[1], "wb") as f:
    f.write("\r\n".join(lines).encode("utf-16"))
PY
  "$WINELOADER" regedit /S "$(winepath_of "$reg")" >/dev/null 2>&1
}

winepath_of() {
  printf 'Z:%s' "$(echo "$1" | tr '/' '\\')"
}

# What the prefix was prepared for: the preparation's version, and whether 32-bit programs run.
wine_prefix_kind() {
  if [ -x "$WINE32_LOADER" ]; then echo "$WINE_PREFIX_VERSION+wow64"; else echo "$WINE_PREFIX_VERSION"; fi
}

# Creates and prepares the prefix once (fonts, registry, null audio).
wine_prepare_prefix() {
  local stamp=$WINEPREFIX/.project-prefix kind
  kind=$(wine_prefix_kind)
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$kind" ] && return 0
  # A prefix made before the 32-bit loader came has an empty syswow64: it is made again.
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$WINE_PREFIX_VERSION" ] && [ "$kind" != "$WINE_PREFIX_VERSION" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    rm -f "$WINE_STATE/keeper.pid" "$WINE_STATE/server-display"
  fi
  echo "Preparing the Wine prefix in $WINEPREFIX ..." >&2
  mkdir -p "$HOME"
  printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$HOME/.asoundrc"
  "$WINELOADER" wineboot -i >/dev/null 2>&1 </dev/null
  "$WINESERVER" -w
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -f /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  wine_write_registry
  "$WINESERVER" -w
  echo "$kind" >"$stamp"
}

# The persistent wineserver, detached from every pipe so that no caller waits for it.
wine_server_start() {
  local file=$WINE_STATE/server-display
  if [ -f "$file" ] && [ "$(cat "$file")" != "$DISPLAY" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
    rm -f "$WINE_STATE/keeper.pid"
  fi
  echo "$DISPLAY" >"$file"
  "$WINESERVER" -p >/dev/null 2>&1 </dev/null || true
}

# A small process that holds the desktop, so that each test process starts quickly.
wine_keeper_start() {
  local keeper=$1
  [ -f "$keeper" ] || return 0
  local pidfile=$WINE_STATE/keeper.pid
  if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
    return 0
  fi
  setsid "$WINELOADER" "$keeper" >/dev/null 2>&1 </dev/null &
  echo $! >"$pidfile"
}

# Everything a Wine process of the project needs; safe to call from many processes at once.
wine_ready() {
  local keeper=${1:-}
  wine_lock
  display_start && wine_prepare_prefix && wine_server_start && wine_keeper_start "$keeper"
  local status=$?
  wine_unlock
  return $status
}

# Whether the project's Xvfb answers.
display_running() {
  local file=$WINE_STATE/display
  [ -f "$file" ] && DISPLAY=":$(cat "$file")" xdpyinfo >/dev/null 2>&1
}

# Whether a wineserver serves the project's prefix: the server works in a folder named after
# the prefix's device and inode.
wine_server_running() {
  [ -d "$WINEPREFIX" ] || return 1
  local dir pid
  dir=/tmp/.wine-$(id -u)/server-$(stat -c '%d %i' "$WINEPREFIX" | awk '{ printf "%x-%x", $1, $2 }')
  for pid in $(pgrep -x wineserver64 2>/dev/null) $(pgrep -x wineserver 2>/dev/null); do
    [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$dir" ] && return 0
  done
  return 1
}

wine_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  rm -f "$WINE_STATE/keeper.pid" "$WINE_STATE/server-display"
}

# Ends the keeper, the wineserver and the project's Xvfb.
wine_stop_all() {
  wine_stop
  local pidfile=$WINE_STATE/xvfb.pid
  if [ -f "$pidfile" ]; then
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile" "$WINE_STATE/display"
  fi
}
