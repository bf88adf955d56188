# Cross build for 64-bit Windows: the same program for hosts that run no 32-bit
# code.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(PELORIN_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
