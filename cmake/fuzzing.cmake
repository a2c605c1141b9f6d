# libFuzzer targets in fuzz/, one per COM interface, built only with clang and
# -DZYP_FUZZ=ON (tools/run_fuzzers.sh configures such a folder). The core
# library is then compiled with coverage feedback, AddressSanitizer and
# UndefinedBehaviorSanitizer, and each target links it statically and drives
# it through DllGetClassObject like a host.
option(ZYP_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)
if(NOT ZYP_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ZYP_FUZZ=ON needs clang++ (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

set(ZYP_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
# Comparison tracing in the pixel loops costs most of the time and guides
# nothing there; the inputs reach edge values through their own tables.
target_compile_options(zyp_core PRIVATE -fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp ${ZYP_FUZZ_SANITIZERS})
target_link_options(zyp_core INTERFACE -fsanitize=address,undefined)
# The sanitized module leaves the sanitizer runtime to the program that loads it,
# which -z defs and --no-undefined would refuse; the programs that load it are
# linked with that runtime.
if(TARGET ZYPDynamicOperations)
  get_target_property(ZYP_MODULE_LINK_OPTIONS ZYPDynamicOperations LINK_OPTIONS)
  list(REMOVE_ITEM ZYP_MODULE_LINK_OPTIONS -Wl,--no-undefined -Wl,-z,defs)
  set_target_properties(ZYPDynamicOperations PROPERTIES LINK_OPTIONS "${ZYP_MODULE_LINK_OPTIONS}")
endif()
foreach(loader test_host_view zyp-regsvr)
  if(TARGET ${loader})
    target_link_options(${loader} PRIVATE -fsanitize=address,undefined)
  endif()
endforeach()

set(ZYP_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
add_library(zyp_fuzz_support STATIC ${ZYP_FUZZ_DIR}/page_guarded_buffer.cpp)
target_compile_options(zyp_fuzz_support PRIVATE ${ZYP_WARNINGS} ${ZYP_FUZZ_SANITIZERS})

set(ZYP_FUZZERS zoom bicubic_zoom rotate window_level magnifier flip_vertical flip_horizontal)
add_custom_target(fuzzers)
foreach(name IN LISTS ZYP_FUZZERS)
  add_executable(${name}_fuzzer ${ZYP_FUZZ_DIR}/${name}_fuzzer.cpp)
  target_link_libraries(${name}_fuzzer PRIVATE zyp_fuzz_support zyp_core)
  target_compile_options(${name}_fuzzer PRIVATE ${ZYP_WARNINGS} -fsanitize=fuzzer ${ZYP_FUZZ_SANITIZERS})
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  add_dependencies(fuzzers ${name}_fuzzer)
endforeach()

# Writes the seed corpus: fuzz_seeds <folder> makes <folder>/<name>/ per target.
add_executable(fuzz_seeds ${ZYP_FUZZ_DIR}/make_seeds.cpp)
target_include_directories(fuzz_seeds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_compile_options(fuzz_seeds PRIVATE ${ZYP_WARNINGS})
add_dependencies(fuzzers fuzz_seeds)

# The image reader targets: the tools' reading code (host/) with coverage
# feedback and the sanitizers, reading a file built from each input as the
# tools read any file (DCMTK, OpenJPEG and zlib are Debian's builds). Its read
# limits are 16 MiB here, within the allocation limit the targets run under.
if(TARGET zyp_host)
  target_compile_options(zyp_host PRIVATE -fsanitize=fuzzer-no-link ${ZYP_FUZZ_SANITIZERS})
  target_compile_definitions(zyp_host PUBLIC ZYP_READ_LIMIT_BYTES=16777216)
  set(ZYP_READER_FUZZERS dicom_native dicom_colour dicom_multiframe dicom_rle dicom_jpeg dicom_jpeg2000
    dicom_deflate pnm)
  foreach(name IN LISTS ZYP_READER_FUZZERS)
    add_executable(${name}_fuzzer ${ZYP_FUZZ_DIR}/${name}_fuzzer.cpp)
    target_link_libraries(${name}_fuzzer PRIVATE zyp_host)
    target_compile_options(${name}_fuzzer PRIVATE ${ZYP_WARNINGS} -fsanitize=fuzzer ${ZYP_FUZZ_SANITIZERS})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    add_dependencies(fuzzers ${name}_fuzzer)
  endforeach()
  # Writes their seed corpora: reader_fuzz_seeds <folder> [folder of .dcm files].
  add_executable(reader_fuzz_seeds ${ZYP_FUZZ_DIR}/make_reader_seeds.cpp
    ${PROJECT_SOURCE_DIR}/tests/display/dicom_writer.cpp)
  target_include_directories(reader_fuzz_seeds PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(reader_fuzz_seeds PRIVATE zyp_host)
  target_compile_options(reader_fuzz_seeds PRIVATE ${ZYP_WARNINGS})
  target_link_options(reader_fuzz_seeds PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
  add_dependencies(fuzzers reader_fuzz_seeds)
endif()

# The viewer's state machine over event streams, drawn through the display
# pipeline on the core library's objects.
if(TARGET zyp_view_core)
  add_executable(viewer_state_fuzzer ${ZYP_FUZZ_DIR}/viewer_state_fuzzer.cpp)
  target_link_libraries(viewer_state_fuzzer PRIVATE zyp_view_core)
  target_compile_options(zyp_view_core PRIVATE -fsanitize=fuzzer-no-link ${ZYP_FUZZ_SANITIZERS})
  target_compile_options(viewer_state_fuzzer PRIVATE ${ZYP_WARNINGS} -fsanitize=fuzzer ${ZYP_FUZZ_SANITIZERS})
  target_link_options(viewer_state_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  add_dependencies(fuzzers viewer_state_fuzzer)
endif()

# Series grouping and slice order over folders of small generated headers.
if(TARGET zyp_host)
  add_executable(series_fuzzer ${ZYP_FUZZ_DIR}/series_fuzzer.cpp)
  target_link_libraries(series_fuzzer PRIVATE zyp_host)
  target_compile_options(series_fuzzer PRIVATE ${ZYP_WARNINGS} -fsanitize=fuzzer ${ZYP_FUZZ_SANITIZERS})
  target_link_options(series_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  add_dependencies(fuzzers series_fuzzer)
endif()
