# Installs the Debian packages the build, the tests and the ringtone script need.
# Idempotent and quiet when everything is already there.

PROJECT_PACKAGES=(
  # toolchain
  cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
  # wine (the 64-bit loader; wine32 comes from deps_install_wine32 where the kernel runs 32-bit code)
  wine wine64 libwine fonts-wine
  libxrender1 libxcomposite1 libxi6 libxrandr2 libxcursor1 libxfixes3 libxinerama1 libxxf86vm1 libgnutls30
  # display, input and screenshots
  xvfb xauth x11-utils xdotool imagemagick
  # fonts
  fonts-wqy-microhei fonts-wqy-zenhei fonts-liberation2
  # MP3 playback through MCI
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # locale, file inspection and the generator scripts
  locales file python3 python3-pil sox libsox-fmt-mp3 lame espeak-ng
  # the test certificates and signed executables of the update tests
  openssl osslsigncode
  # the library that the emulated 32-bit run preloads into Wine's 32-bit loader
  gcc
)

deps_missing() {
  local pkg
  for pkg in "${PROJECT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$' || echo "$pkg"
  done
}

deps_install() {
  local missing
  missing=$(deps_missing)
  if [ -n "$missing" ]; then
    echo "Installing Debian packages: $(echo $missing | tr '\n' ' ')"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    # Another process may hold the package lock for a while (a first build installing).
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null
    # shellcheck disable=SC2086
    $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing >/dev/null
  fi
  # Code page 936 under Wine needs the generated zh_CN.UTF-8 locale.
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
  # Wine's 32-bit loader for the 32-bit test phase, where the kernel runs 32-bit code.
  deps_install_wine32 || true
}

# True when this machine's kernel runs 32-bit x86 code: a 96-byte 32-bit program that only
# exits with 42 is run. /proc/sys/abi/vsyscall32 proves nothing: it is there on hosts that
# refuse 32-bit code with "Exec format error".
kernel_runs_32bit() {
  local probe status
  probe=$(mktemp) || return 1
  printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null
  status=$?
  rm -f "$probe"
  [ "$status" -eq 42 ]
}

# Installs Wine's 32-bit loader where the kernel runs 32-bit code; false (and nothing
# installed) where it does not.
deps_install_wine32() {
  kernel_runs_32bit || return 1
  local pkg missing=0
  for pkg in wine32:i386 gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386; do
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$' || missing=1
  done
  [ "$missing" = 0 ] && return 0
  echo "Installing Wine's 32-bit loader (wine32:i386)"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null
  # With the GStreamer plugins MCI plays a 32-bit program's MP3 ringtone.
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends wine32:i386 \
    gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386 >/dev/null
}
