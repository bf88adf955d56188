# Cross build for 64-bit Windows: the same program for hosts that run no 32-bit
# code. Its addresses may lie anywhere in the 64-bit space (high-entropy ASLR).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(PELORIN_MINGW_TRIPLE x86_64-w64-mingw32)
set(PELORIN_MINGW_LINKER_FLAGS -Wl,--high-entropy-va)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
