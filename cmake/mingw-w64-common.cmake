# The part of the two mingw-w64 toolchain files that does not depend on the
# architecture. The including file sets ZYP_MINGW_TRIPLET, CMAKE_SYSTEM_PROCESSOR
# and ZYP_WINE_LOADER_NAMES (Wine loaders for this architecture, best first).
set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: the win32 one of this compiler generation lacks std::thread.
find_program(CMAKE_CXX_COMPILER NAMES ${ZYP_MINGW_TRIPLET}-g++-posix ${ZYP_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${ZYP_MINGW_TRIPLET}-gcc-posix ${ZYP_MINGW_TRIPLET}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${ZYP_MINGW_TRIPLET}-windres)
find_program(CMAKE_AR NAMES ${ZYP_MINGW_TRIPLET}-gcc-ar-posix ${ZYP_MINGW_TRIPLET}-ar)
find_program(CMAKE_RANLIB NAMES ${ZYP_MINGW_TRIPLET}-gcc-ranlib-posix ${ZYP_MINGW_TRIPLET}-ranlib)

set(CMAKE_FIND_ROOT_PATH /usr/${ZYP_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-built programs run under Wine; the loader of each architecture is not
# always on PATH.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ZYP_WINE_LOADER NAMES ${ZYP_WINE_LOADER_NAMES}
    PATHS /usr/lib/wine /usr/lib64/wine /usr/lib/i386-linux-gnu/wine /opt/wine-stable/bin /opt/wine-devel/bin
    NO_CMAKE_FIND_ROOT_PATH)
  if(ZYP_WINE_LOADER)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZYP_WINE_LOADER})
  endif()
endif()
