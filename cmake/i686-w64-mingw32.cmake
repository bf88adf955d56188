# Cross build for 32-bit Windows with Debian's mingw-w64 (posix threading model,
# which GoogleTest needs). Test executables run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(PELORIN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PELORIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELORIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELORIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PELORIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the executables start on a bare Windows with no mingw DLLs.
# DEP and ASLR are stated, not left to the linker's defaults.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--nxcompat,--dynamicbase")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
