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

# A GoogleTest executable from every *Test.cpp of a test folder.
#   korvane_test_folder(NAME <target> DIR <folder> LIBS ...)
function(korvane_test_folder)
  cmake_parse_arguments(ARG "" "NAME;DIR" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${_sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} korvane-test-support GTest::gtest_main)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KORVANE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()
