# The Windows side of the build: the real COM runtime, registry and loader come
# from the system libraries; the C++ runtime is linked in statically so the DLL
# and the programs load on a machine without the compiler's runtime DLLs.
if(WIN32)
  # windows.h must not turn std::min/std::max into macros.
  target_compile_definitions(zyp_core PUBLIC NOMINMAX)
  # Only the system libraries asked for. Not oleaut32, which CMake adds by default:
  # it has COM server entry points of its own, which a missing definition of ours
  # would silently re-export from the DLL.
  set(CMAKE_CXX_STANDARD_LIBRARIES "")
  target_link_libraries(zyp_core PUBLIC ole32 uuid advapi32)

  if(MINGW)
    # This compiler does not realign the stack for 32-byte vector spills on
    # Windows; the assembler's unaligned moves make the AVX2 paths safe.
    set(ZYP_WINDOWS_CODE_FLAGS -Wa,-muse-unaligned-vector-move)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      # 32-bit x86. Hosts call in with only 4-byte stack alignment, where this
      # compiler assumes 16: every function that needs an aligned slot realigns
      # its own frame. Floating point in SSE2 registers as on x86-64, never x87
      # with its excess precision, so truncated weights and positions match the
      # other builds bit for bit; the DLL therefore requires SSE2.
      list(APPEND ZYP_WINDOWS_CODE_FLAGS -mincoming-stack-boundary=2 -msse2 -mfpmath=sse)
    endif()
    target_compile_options(zyp_core PRIVATE ${ZYP_WINDOWS_CODE_FLAGS})
    add_compile_options(${ZYP_WINDOWS_CODE_FLAGS})
    # -static also takes the thread library in, which -static-libstdc++ alone leaves as a DLL.
    add_link_options(-static -static-libgcc -static-libstdc++)
  endif()

  set(ZYP_DLL_RUNTIME_LOCK_WRAPS)
  foreach(call IN ITEMS mutex_init mutex_destroy mutex_lock mutex_trylock mutex_unlock once)
    list(APPEND ZYP_DLL_RUNTIME_LOCK_WRAPS -Wl,--wrap=pthread_${call})
  endforeach()

  # The DLL: the whole core library, the loader's entry point and the export list.
  add_library(ZYPDynamicOperations SHARED
    ${CMAKE_CURRENT_SOURCE_DIR}/Server/module_entry/windows_dll_main.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/dll_runtime/dll_runtime.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/windows/dll_runtime/runtime_locks.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Server/module_entry/ZYPDynamicOperations.def)
  target_link_libraries(ZYPDynamicOperations PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zyp_core>")
  target_compile_options(ZYPDynamicOperations PRIVATE ${ZYP_WARNINGS})
  target_link_options(ZYPDynamicOperations PRIVATE -Wl,--no-undefined)
  if(MINGW AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The stdcall exports are defined as _Name@N; the plain names of the export
    # list are meant to resolve to them, and the DLL exports no decorated name.
    target_link_options(ZYPDynamicOperations PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
  endif()
  # The C++ runtime's mutex and one-time calls go to the DLL's own definitions,
  # so the compiler's thread library is not linked in (see runtime_locks.cpp).
  target_link_options(ZYPDynamicOperations PRIVATE ${ZYP_DLL_RUNTIME_LOCK_WRAPS})
  # Every unload must give back what the load took: no part of the compiler's
  # runtime that keeps a TLS slot or memory beyond it may be linked in.
  add_custom_command(TARGET ZYPDynamicOperations POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:ZYPDynamicOperations> -DNM=${CMAKE_NM} -DOBJDUMP=${CMAKE_OBJDUMP}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_dll_runtime.cmake
    VERBATIM)
  # ZYPDynamicOperations.dll next to the programs, without the toolchain's "lib" prefix.
  set_target_properties(ZYPDynamicOperations PROPERTIES
    PREFIX ""
    IMPORT_PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Server/module_entry/ZYPDynamicOperations.def)

  # GoogleTest for a cross build comes from the sources, built with this compiler.
  if(ZYP_BUILD_TESTS AND NOT TARGET GTest::gtest)
    if(NOT CMAKE_CROSSCOMPILING)
      find_package(GTest QUIET)
    endif()
    if(CMAKE_CROSSCOMPILING OR NOT GTest_FOUND)
      set(ZYP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
      if(NOT EXISTS ${ZYP_GOOGLETEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found in ${ZYP_GOOGLETEST_SOURCE} (Debian: libgtest-dev)")
      endif()
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
      add_subdirectory(${ZYP_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
      # Its own build names the targets GTest::gtest, GTest::gtest_main and the gmock
      # pair; this empty package file lets the tests' find_package(GTest) take them.
      set(ZYP_GTEST_CONFIG_DIR ${CMAKE_BINARY_DIR}/googletest-config)
      file(WRITE ${ZYP_GTEST_CONFIG_DIR}/GTestConfig.cmake "set(GTest_FOUND TRUE)\n")
      set(GTest_DIR ${ZYP_GTEST_CONFIG_DIR} CACHE PATH "" FORCE)
    endif()
  endif()
endif()
