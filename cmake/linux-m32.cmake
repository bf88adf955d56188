# Native 32-bit x86 build on an x86-64 Debian host (g++-multilib, :i386 libraries).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
set(FIND_LIBRARY_USE_LIB64_PATHS OFF)
# It builds anywhere, but its programs run only where the host runs 32-bit code.
execute_process(COMMAND bash -c ". '${CMAKE_CURRENT_LIST_DIR}/../scripts/host.sh' && echo \"$PELORIN_NO_32BIT_WHY\""
                OUTPUT_VARIABLE PELORIN_NO_32BIT_WHY OUTPUT_STRIP_TRAILING_WHITESPACE)
if(PELORIN_NO_32BIT_WHY)
    message(FATAL_ERROR "The 32-bit build for Linux cannot run on this host: ${PELORIN_NO_32BIT_WHY}.")
endif()
