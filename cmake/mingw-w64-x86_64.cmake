# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which the
# standard library's threads and GoogleTest need). The binaries run under Wine on this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUMARICK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LUMARICK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMARICK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMARICK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUMARICK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the compiler's runtime (libstdc++, libgcc, winpthread) into each program, so that Wine needs
# no DLL beside the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
