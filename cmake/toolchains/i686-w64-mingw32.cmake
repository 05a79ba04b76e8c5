# The product: a 32-bit Windows GUI executable.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)

set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Warnings are errors here: this is the build users get.
set(PROJECT_WARNINGS_AS_ERRORS ON CACHE BOOL "" FORCE)

# Floating point in SSE2, as the tested build computes it: x87 rounds through 80-bit registers
# under whatever precision the thread's control word holds, so layout and animation arithmetic
# could differ in the last bit from what the tests saw. Windows 8 and later need SSE2 themselves;
# a Windows 7 machine on a processor without it (made before 2004) is not one the program is for.
# System callbacks enter with the stack 4-byte aligned: -mstackrealign realigns it where SSE needs
# 16 bytes. This toolchain does so with -msse2 by default; another might not.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
