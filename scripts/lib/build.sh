# Configures and builds one target of the project (i686: the product, x86_64: the tests).

build_target() {
  local arch=$1
  shift
  local dir=$BUILD_ROOT/$arch
  local type=Release
  [ "$arch" = x86_64 ] && type=RelWithDebInfo
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$PROJECT_ROOT" -B "$dir" -G Ninja --log-level=WARNING \
      -DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/toolchains/$arch-w64-mingw32.cmake" \
      -DCMAKE_BUILD_TYPE=$type >/dev/null
  fi
  cmake --build "$dir" "$@"
}
