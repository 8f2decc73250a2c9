# Sound fixtures for the tests. Ogg Vorbis files are made by the audio tool's
# encoder (korvane-ogg-writer) in a process of its own: its library and the
# engine's decoder export the same function names, which must not meet in
# one process.
add_executable(korvane-test-oggenc ${CMAKE_CURRENT_LIST_DIR}/OggEncodeMain.cpp)
target_link_libraries(korvane-test-oggenc PRIVATE korvane-ogg-writer)

add_library(korvane-sound-fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/SoundFixtures.cpp)
target_include_directories(korvane-sound-fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(korvane-sound-fixtures PRIVATE KORVANE_TEST_OGGENC="$<TARGET_FILE:korvane-test-oggenc>")
add_dependencies(korvane-sound-fixtures korvane-test-oggenc)
target_link_libraries(korvane-sound-fixtures PUBLIC tessaly2-platform)
