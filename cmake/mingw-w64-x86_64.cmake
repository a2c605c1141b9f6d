# Cross-building the 64-bit Windows DLL with mingw-w64 from Linux:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# tools/build_windows.sh does this and builds everything.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZYP_MINGW_TRIPLET x86_64-w64-mingw32)
set(ZYP_WINE_LOADER_NAMES wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
