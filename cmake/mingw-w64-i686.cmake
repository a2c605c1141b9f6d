# Cross-building the 32-bit Windows DLL with mingw-w64 from Linux:
#   cmake -S . -B build-windows-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
# tools/build_windows.sh does this and builds everything. The compiler flags this
# architecture needs (SSE2 arithmetic, stack alignment) are set in cmake/windows.cmake.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZYP_MINGW_TRIPLET i686-w64-mingw32)
# Wine's 32-bit loader (Debian: wine32:i386); plain "wine" picks it by the binary.
set(ZYP_WINE_LOADER_NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
