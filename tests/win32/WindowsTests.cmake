# The unit tests of the Windows build: cross-built and run under Wine through CTest's emulator
# (scripts/wine-run.sh). GoogleTest comes from Debian's googletest source package.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
target_compile_options(gtest PRIVATE -Wno-error)
target_compile_options(gtest_main PRIVATE -Wno-error)
include(GoogleTest)

# Test programs that find the game's resources link the same .rc as the game.
add_executable(model_tests model_test.cpp)
target_link_libraries(model_tests PRIVATE plok_model gtest_main)
gtest_discover_tests(model_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit)

# Sounds converted to the engine's mix format, as WASAPI is given them.
add_executable(mixformat_tests mixformat_test.cpp)
target_link_libraries(mixformat_tests PRIVATE plok_platform_shared gtest_main)
gtest_discover_tests(mixformat_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit)

# The WASAPI device against endpoints that fail as Windows' do.
add_executable(wasapi_tests win32/wasapi_test.cpp)
target_link_libraries(wasapi_tests PRIVATE plok_platform gtest_main ole32 avrt)
gtest_discover_tests(wasapi_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit)

add_executable(game_tests scoring_test.cpp form_test.cpp frame_test.cpp scale_test.cpp textlayout_test.cpp text_test.cpp
  win32/window_test.cpp win32/resources_test.cpp win32/messages_test.cpp)
target_link_libraries(game_tests PRIVATE plok_game plok_resources gtest_main version)
target_compile_definitions(game_tests PRIVATE RESOURCE_DIR="${CMAKE_SOURCE_DIR}/resources")
gtest_discover_tests(game_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS unit RUN_SERIAL TRUE)

# For the end-to-end tests under Wine (run from the Linux build): the score line's glyphs as this
# build draws them.
add_executable(glyph_dump win32/glyph_dump.cpp)
target_link_libraries(glyph_dump PRIVATE plok_game)
# The Wine session's desktop up before the first test program makes a window.
add_executable(desktop_ready win32/desktop_ready.cpp)
target_link_libraries(desktop_ready PRIVATE user32)
