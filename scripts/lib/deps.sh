# Installs the Debian packages the build, the tests and the ringtone script need.
# Idempotent and quiet when everything is already there.

PROJECT_PACKAGES=(
  # toolchain
  cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
  # wine (64-bit loader only; never wine32)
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
    $sudo apt-get update -qq >/dev/null
    # shellcheck disable=SC2086
    $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
  fi
  # Code page 936 under Wine needs the generated zh_CN.UTF-8 locale.
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
}
