# The shared library a host loads: the whole core library plus the loader entry
# code of this platform. On Linux a version script leaves exactly the four COM
# entry points exported.
if(NOT WIN32)
  add_library(ZYPDynamicOperations SHARED ${CMAKE_CURRENT_SOURCE_DIR}/Server/module_entry/linux_module_entry.cpp)
  # Whole archive: the exports are referenced by nothing inside the library.
  target_link_libraries(ZYPDynamicOperations PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zyp_core>" ${CMAKE_DL_LIBS})
  target_compile_options(ZYPDynamicOperations PRIVATE ${ZYP_WARNINGS})
  set(ZYP_EXPORT_MAP ${CMAKE_CURRENT_SOURCE_DIR}/Server/module_entry/linux_exports.map)
  target_link_options(ZYPDynamicOperations PRIVATE
    -Wl,--version-script=${ZYP_EXPORT_MAP}
    -Wl,--no-undefined
    -Wl,-z,defs)
  set_target_properties(ZYPDynamicOperations PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${ZYP_EXPORT_MAP})
endif()
