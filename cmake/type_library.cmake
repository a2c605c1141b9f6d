# The type library (bindings/typelib/ZYPDynamicOperations.idl) for the DLL's
# architecture: compiled by widl into ZYPDynamicOperations.tlb beside the DLL,
# shipped as that file, and embedded in the DLL as its type library resource
# (1 TYPELIB), where LoadTypeLib finds it from the DLL's path. The system IDL
# files it imports and the standard OLE type library it refers to come from Wine.
if(NOT WIN32 OR NOT TARGET ZYPDynamicOperations)
  return()
endif()
find_program(ZYP_WIDL NAMES ${ZYP_MINGW_TRIPLET}-widl widl REQUIRED)
find_path(ZYP_SYSTEM_IDL_DIR unknwn.idl
  PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(ZYP_STDOLE2_DIR stdole2.tlb
  PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/i386-linux-gnu/wine/i386-windows
    /usr/lib/wine/x86_64-windows /usr/lib/wine/i386-windows /usr/lib64/wine/x86_64-windows
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(ZYP_TYPELIB_TARGET --win32)
else()
  set(ZYP_TYPELIB_TARGET --win64)
endif()

set(ZYP_TYPELIB_IDL ${PROJECT_SOURCE_DIR}/bindings/typelib/ZYPDynamicOperations.idl)
set(ZYP_TYPELIB ${CMAKE_BINARY_DIR}/ZYPDynamicOperations.tlb)
add_custom_command(OUTPUT ${ZYP_TYPELIB}
  COMMAND ${ZYP_WIDL} ${ZYP_TYPELIB_TARGET} -I ${ZYP_SYSTEM_IDL_DIR} -L ${ZYP_STDOLE2_DIR} -t -o ${ZYP_TYPELIB}
    ${ZYP_TYPELIB_IDL}
  DEPENDS ${ZYP_TYPELIB_IDL}
  COMMENT "Compiling the type library"
  VERBATIM)

set(ZYP_TYPELIB_RC ${CMAKE_BINARY_DIR}/type_library/type_library.rc)
file(WRITE ${ZYP_TYPELIB_RC}.in "1 TYPELIB \"${ZYP_TYPELIB}\"\n")
configure_file(${ZYP_TYPELIB_RC}.in ${ZYP_TYPELIB_RC} COPYONLY)
set_source_files_properties(${ZYP_TYPELIB_RC} PROPERTIES OBJECT_DEPENDS ${ZYP_TYPELIB})
target_sources(ZYPDynamicOperations PRIVATE ${ZYP_TYPELIB_RC})
