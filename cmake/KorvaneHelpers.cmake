# One object library per source folder, so that each subsystem can be built
# and tested on its own while the archive targets combine them.
#   korvane_folder_library(NAME <target> DIR <folder> [LIBS ...])
function(korvane_folder_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(NOT _sources)
    set(_sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${ARG_NAME} OBJECT ${_sources})
  if(ARG_LIBS)
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# One GoogleTest executable per *Test.cpp of a test folder, named
# <prefix>-<file stem>, so that a test file is built and run on its own.
#   korvane_test_folder(NAME <prefix> DIR <folder> LIBS ...)
function(korvane_test_folder)
  cmake_parse_arguments(ARG "" "NAME;DIR" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${ARG_DIR}/*Test.cpp)
  foreach(_source IN LISTS _sources)
    get_filename_component(_stem ${_source} NAME_WE)
    set(_target ${ARG_NAME}-${_stem})
    add_executable(${_target} ${_source})
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS} korvane-test-support GTest::gtest_main GTest::gmock)
    get_filename_component(_dir ${_source} DIRECTORY)
    gtest_discover_tests(${_target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "KORVANE_TEST_DATA=${_dir}")
  endforeach()
endfunction()
