# Wine's 32-bit half and the user-mode emulator, unpacked from Debian's packages into the build
# folder, for machines whose kernel refuses 32-bit code: the system gains no i386 architecture
# and no package. Sourced by the scripts; needs wine.sh (BUILD_ROOT).
#
#   $I386_ROOT       wine32:i386 and everything it depends on, unpacked (dpkg -x)
#   $I386_WINE_DLLS  Wine's 32-bit Windows DLLs in it: the names the static import check compares with
#   $QEMU_I386       qemu-i386, unpacked from the release's backports (qemu_i386_ready)
#   $EMULATED_WINE   a folder whose wine64 starts 64-bit programs natively and whose wine runs
#                    Wine's 32-bit loader under the emulator (i386_emulation_ready)

# Every path below lies in the build folder; without one, nothing here may run.
: "${BUILD_ROOT:?scripts/lib/i386-root.sh needs BUILD_ROOT: source scripts/lib/wine.sh first}"
I386_ROOT=$BUILD_ROOT/i386-root
I386_APT=$BUILD_ROOT/i386-apt
I386_WINE_DLLS=$I386_ROOT/usr/lib/i386-linux-gnu/wine/i386-windows
QEMU_ROOT=$BUILD_ROOT/qemu-user
QEMU_APT=$BUILD_ROOT/qemu-apt
QEMU_I386=$QEMU_ROOT/usr/bin/qemu-i386-static
# Bump when the emulator's source changes, so that an old one is unpacked again.
QEMU_ROOT_VERSION=2
# Bump when what is unpacked changes, so that an old root is unpacked again.
I386_ROOT_VERSION=4
EMULATED_WINE=$BUILD_ROOT/wine32-emulated/lib/wine
QEMU_MAP_SHIM=$QEMU_ROOT/map-noreplace.so
QEMU_MAP_CHECK=$QEMU_ROOT/map-noreplace-check

# A private apt whose only architecture is i386, with its own configuration, lists, status and
# cache. Its configuration file comes first (APT_CONFIG) and moves Dir::Etc into the build folder,
# so that apt reads none of the system's configuration files and runs none of their hooks; only
# the system's package sources are copied in, and its keyrings read.
i386_apt_config() {
  local etc=$I386_APT/etc file
  rm -rf "$etc"
  mkdir -p "$etc/sources.list.d" "$etc/apt.conf.d" "$etc/preferences.d" || return 1
  : >"$etc/sources.list"
  [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$etc/sources.list"
  for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && cp "$file" "$etc/sources.list.d/"
  done
  cat >"$I386_APT/apt.conf" <<EOF
Dir::Etc "$etc";
Dir::Etc::trusted "/etc/apt/trusted.gpg";
Dir::Etc::trustedparts "/etc/apt/trusted.gpg.d";
Dir::State "$I386_APT/state";
Dir::State::status "$I386_APT/state/status";
Dir::Cache "$I386_APT/cache";
Dir::Cache::archives "$I386_APT/archives";
APT::Architecture "i386";
APT::Architectures { "i386"; };
Debug::NoLocking "true";
EOF
}

i386_apt() {
  APT_CONFIG=$I386_APT/apt.conf apt-get -q "$@"
}

# Unpacks Wine's 32-bit half once; the same Wine version as the installed 64-bit one.
i386_root_ready() {
  local stamp=$I386_ROOT/.project-root version
  version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null) || { echo "wine64 is not installed" >&2; return 1; }
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$I386_ROOT_VERSION $version" ] && return 0
  echo "Unpacking Wine's 32-bit half (wine32:i386 $version) into $I386_ROOT ..." >&2
  rm -rf "$I386_ROOT"
  mkdir -p "$I386_APT/state/lists/partial" "$I386_APT/cache" "$I386_APT/archives/partial" "$I386_ROOT"
  : >"$I386_APT/state/status"
  i386_apt_config || { echo "could not write the private apt configuration" >&2; return 1; }
  i386_apt update -qq >/dev/null || { echo "apt could not read the i386 package lists" >&2; return 1; }
  # Against an empty status every dependency is fetched, down to libc6:i386. No GStreamer plugins:
  # under qemu-i386 7.2 a 32-bit Wine process that plays an MP3 through them crashes in Wine's
  # signal handling (a 20-line program of mciSendStringW calls does), so MCI here opens no MP3.
  i386_apt install -y -qq --download-only --no-install-recommends "wine32=$version" "libwine=$version" >/dev/null ||
    { echo "apt could not fetch wine32:i386 $version" >&2; return 1; }
  local deb
  for deb in "$I386_APT"/archives/*.deb; do
    dpkg -x "$deb" "$I386_ROOT" || { echo "could not unpack $deb" >&2; return 1; }
  done
  [ -d "$I386_WINE_DLLS" ] || { echo "wine32:i386 holds no $I386_WINE_DLLS" >&2; return 1; }
  # What libwine's installation script does: the DLLs ask for zlib1.dll, which Wine loads from its
  # own folder when it bears the builtin mark.
  local zlib=$I386_ROOT/usr/i686-w64-mingw32/lib/zlib1.dll
  if [ -f "$zlib" ]; then
    { head -c 64 "$zlib"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$zlib"; } >"$I386_WINE_DLLS/zlib1.dll"
  fi
  # The emulated loader finds the root's libraries (FreeType among them) through its cache.
  mkdir -p "$I386_ROOT/etc"
  echo 'include /etc/ld.so.conf.d/*.conf' >"$I386_ROOT/etc/ld.so.conf"
  ldconfig -r "$I386_ROOT" 2>/dev/null || true
  rm -f "$I386_APT"/archives/*.deb
  echo "$I386_ROOT_VERSION $version" >"$stamp"
}

# The Debian archive the system's sources name (deb.debian.org where none does).
debian_mirror() {
  local mirror
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n 1 | tr -d ' ')
  echo "${mirror:-http://deb.debian.org/debian}"
}

# A private apt that reads only the release's backports suite (the system's keyring checks it),
# with its own lists, status and cache: the system gains no source and no package.
qemu_apt_config() {
  local etc=$QEMU_APT/etc codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || return 1
  rm -rf "$etc"
  mkdir -p "$etc/sources.list.d" "$etc/apt.conf.d" "$etc/preferences.d" "$QEMU_APT/state/lists/partial" \
    "$QEMU_APT/cache/archives/partial" || return 1
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(debian_mirror) $codename-backports main" \
    >"$etc/sources.list"
  : >"$QEMU_APT/state/status"
  cat >"$QEMU_APT/apt.conf" <<EOF
Dir::Etc "$etc";
Dir::State "$QEMU_APT/state";
Dir::State::status "$QEMU_APT/state/status";
Dir::Cache "$QEMU_APT/cache";
Debug::NoLocking "true";
EOF
}

# Unpacks qemu-i386 once (no binfmt handler: the scripts call it by its path). From the
# release's backports: the release's own qemu-user-static (7.2) ends a multi-threaded 32-bit
# Wine process now and then ("uncaught target signal 11"), several times in each run of the
# program's tests, where 10.0 did in none. Where the backports cannot be had, the release's own,
# with a line that says so.
qemu_i386_ready() {
  local stamp=$QEMU_ROOT/.project-qemu
  [ -x "$QEMU_I386" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$QEMU_ROOT_VERSION" ] && return 0
  echo "Unpacking qemu-i386 into $QEMU_ROOT ..." >&2
  rm -rf "$QEMU_ROOT"
  local work status=1 from=backports
  work=$(mktemp -d) || return 1
  if qemu_apt_config && APT_CONFIG=$QEMU_APT/apt.conf apt-get -q update -qq >/dev/null 2>&1; then
    (cd "$work" && APT_CONFIG=$QEMU_APT/apt.conf apt-get -q -o APT::Sandbox::User=root download qemu-user >/dev/null) &&
      dpkg -x "$work"/qemu-user_*.deb "$QEMU_ROOT.part" &&
      mkdir -p "$QEMU_ROOT/usr/bin" && mv "$QEMU_ROOT.part/usr/bin/qemu-i386" "$QEMU_I386"
    status=$?
  fi
  if [ $status -ne 0 ]; then
    from=release
    echo "the release's backports hold no qemu-user here: taking the release's qemu-user-static," \
      "which ends a 32-bit Wine process now and then" >&2
    rm -rf "${work:?}"/* "$QEMU_ROOT.part"
    (cd "$work" && apt-get -q -o APT::Sandbox::User=root download qemu-user-static >/dev/null) &&
      dpkg -x "$work"/qemu-user-static_*.deb "$QEMU_ROOT.part" &&
      mkdir -p "$QEMU_ROOT/usr/bin" && mv "$QEMU_ROOT.part/usr/bin/qemu-i386-static" "$QEMU_I386"
    status=$?
  fi
  rm -rf "$work" "$QEMU_ROOT.part" "$QEMU_APT/cache"
  if [ $status -ne 0 ]; then
    echo "could not unpack qemu-i386" >&2
    return $status
  fi
  # Only the backports' emulator is the one asked for: the release's is tried again next time.
  [ "$from" = backports ] && echo "$QEMU_ROOT_VERSION" >"$stamp"
  echo "   $("$QEMU_I386" --version | head -n 1)" >&2
}

# The emulated road of the 32-bit run, after i386_root_ready and qemu_i386_ready:
#  - where the emulator maps MAP_FIXED_NOREPLACE elsewhere (qemu 7.2; 10.0 keeps the kernel's
#    meaning), a small library preloaded into the emulated loader that gives it that meaning
#    (scripts/lib/qemu-map-noreplace.c: a process starts in a second, not a minute);
#  - $EMULATED_WINE: a copy of wine64 (Wine takes the loader of a 32-bit child from the folder of
#    the running loader, found through /proc/self/exe, so a link would not do) beside a "wine"
#    that runs the 32-bit loader under the emulator, and the folders Wine finds beside its own;
#  - for a 64-bit program started by a 32-bit one, the 64-bit loader beside the emulated one.
i386_emulation_ready() {
  local source=$PROJECT_ROOT/scripts/lib/qemu-map-noreplace.c
  local check=$PROJECT_ROOT/scripts/lib/qemu-map-noreplace-check.c
  if [ ! -f "$QEMU_MAP_SHIM" ] || [ "$source" -nt "$QEMU_MAP_SHIM" ]; then
    gcc -m32 -O2 -fPIC -shared -nostdlib -fno-stack-protector -o "$QEMU_MAP_SHIM" "$source" \
      "$I386_ROOT/lib/i386-linux-gnu/libc.so.6" || { echo "could not build $QEMU_MAP_SHIM" >&2; return 1; }
  fi
  if [ ! -f "$QEMU_MAP_CHECK" ] || [ "$check" -nt "$QEMU_MAP_CHECK" ]; then
    gcc -m32 -O2 -nostdlib -nostartfiles -no-pie -fno-stack-protector -Wl,--dynamic-linker=/lib/ld-linux.so.2 \
      -o "$QEMU_MAP_CHECK" "$check" "$I386_ROOT/lib/i386-linux-gnu/libc.so.6" ||
      { echo "could not build $QEMU_MAP_CHECK" >&2; return 1; }
  fi
  local top=$EMULATED_WINE/../..
  mkdir -p "$EMULATED_WINE" "$top/share" || return 1
  ln -sfn /usr/lib/x86_64-linux-gnu "$EMULATED_WINE/../x86_64-linux-gnu"
  ln -sfn /usr/share/wine "$top/share/wine"
  cmp -s /usr/lib/wine/wine64 "$EMULATED_WINE/wine64" || cp -f /usr/lib/wine/wine64 "$EMULATED_WINE/wine64" || return 1
  local preload=
  i386_emulator_needs_shim >/dev/null 2>&1 && preload="-E LD_PRELOAD=\"$QEMU_MAP_SHIM\" "
  printf '#!/bin/sh\n# Wine'"'"'s 32-bit loader under the user-mode emulator (scripts/lib/i386-root.sh).\nWINELOADERNOEXEC=1 exec "%s" %s-L "%s" "%s" "$@"\n' \
    "$QEMU_I386" "$preload" "$I386_ROOT" "$I386_ROOT/usr/lib/wine/wine" >"$EMULATED_WINE/wine.part" &&
    chmod +x "$EMULATED_WINE/wine.part" && mv -f "$EMULATED_WINE/wine.part" "$EMULATED_WINE/wine" || return 1
  ln -sfn "$EMULATED_WINE/wine64" "$I386_ROOT/usr/lib/wine/wine64"
}

# Whether the emulator alone maps MAP_FIXED_NOREPLACE elsewhere than the kernel would, so that
# the library must be preloaded (the check program ends with 20 and up: it mapped, but not as the
# kernel). After i386_emulation_ready has built the check program.
i386_emulator_needs_shim() {
  "$QEMU_I386" -L "$I386_ROOT" "$QEMU_MAP_CHECK"
  local alone=$?
  [ $alone -ge 20 ] && [ $alone -le 29 ]
}

# i386_map_shim_check [LIBRARY]: whether the emulated loader gets the kernel's
# MAP_FIXED_NOREPLACE: from the emulator itself, where nothing is preloaded, or from the library
# ($QEMU_MAP_SHIM unless named), after i386_emulation_ready. A library that loads but does not work
# leaves Wine's 32-bit processes unstarted or a minute long, which would read as a machine that
# cannot run them. 0: it has it; 1: the emulator needs the library, and the library fails the
# check program; 2: the emulator runs no 32-bit program here.
i386_map_shim_check() {
  local shim=${1:-$QEMU_MAP_SHIM} status alone
  "$QEMU_I386" -L "$I386_ROOT" "$QEMU_MAP_CHECK"
  alone=$?
  [ $alone -eq 0 ] && return 0
  if [ $alone -lt 20 ] || [ $alone -gt 29 ]; then
    echo "qemu-i386 runs no 32-bit program here: $QEMU_MAP_CHECK ended with $alone" >&2
    return 2
  fi
  "$QEMU_I386" -E LD_PRELOAD="$shim" -L "$I386_ROOT" "$QEMU_MAP_CHECK"
  status=$?
  [ $status -eq 0 ] && return 0
  echo "$shim does not give the emulated loader the kernel's MAP_FIXED_NOREPLACE:" \
    "$QEMU_MAP_CHECK ended with $status" >&2
  return 1
}

# Makes the current prefix with the emulated loader beside wine64 (after i386_emulation_ready),
# so that wineboot sets up its 32-bit half as on a machine that runs 32-bit code: syswow64, the
# 32-bit registry and the side-by-side assemblies (without which a 32-bit program gets the
# unthemed common controls). Once per root; then as wine_ready.
i386_prefix_ready() {
  local stamp=$WINEPREFIX/.project-emulated32 want
  want=$(cat "$I386_ROOT/.project-root" 2>/dev/null) || return 1
  if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
    wine_stop
    rm -rf "$WINEPREFIX"
  fi
  WINELOADER=$EMULATED_WINE/wine64 wine_ready "$@" || return 1
  echo "$want" >"$stamp"
}
