# Windows version resources: Explorer's Properties and an installer read the
# file and product version, the product name, the description and the original
# file name from them.
if(NOT WIN32)
  return()
endif()
enable_language(RC)

# zyp_add_version_resource(<target> <file name> <description> <VFT_DLL|VFT_APP>)
function(zyp_add_version_resource target file_name description file_type)
  set(ZYP_RC_FILE_NAME ${file_name})
  set(ZYP_RC_DESCRIPTION ${description})
  set(ZYP_RC_FILE_TYPE ${file_type})
  get_filename_component(ZYP_RC_INTERNAL_NAME ${file_name} NAME_WE)
  set(rc ${CMAKE_BINARY_DIR}/version_resources/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_resource.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

if(TARGET ZYPDynamicOperations)
  zyp_add_version_resource(ZYPDynamicOperations ZYPDynamicOperations.dll
    "Dynamic image operations COM server" VFT_DLL)
endif()
