# Test registration: one CTest test per test executable; GoogleTest runs its cases inside.
# Windows tests run under Wine through CMAKE_CROSSCOMPILING_EMULATOR; GUI tests also get a
# private Xvfb. Tests find their artefact folder in QOR_ARTIFACTS (a Windows path under Wine).

if(WIN32)
  find_package(GTest CONFIG REQUIRED)
else()
  find_package(GTest REQUIRED)
endif()

set(QOR_ARTIFACTS_DIR "${CMAKE_BINARY_DIR}/artifacts")
file(MAKE_DIRECTORY "${QOR_ARTIFACTS_DIR}")
if(WIN32)
  string(REPLACE "/" "\\" _qor_artifacts_win "Z:${QOR_ARTIFACTS_DIR}")
else()
  set(_qor_artifacts_win "${QOR_ARTIFACTS_DIR}")
endif()

function(_qor_test_environment name)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QOR_ARTIFACTS=${_qor_artifacts_win};QOR_ARTIFACTS_UNIX=${QOR_ARTIFACTS_DIR};QOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# qor_place_archive_library(target): a Windows program finds the archive library qor.dll beside
# it, as a setup keeps it beside the engine. The platform layer's archive operations import it,
# so every program that links the runner's Windows operations loads it at start. Called in the
# folder that creates the target.
function(qor_place_archive_library target)
  if(NOT WIN32)
    return()
  endif()
  add_dependencies(${target} qor_archive)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:qor_archive>
            $<TARGET_FILE_DIR:${target}>)
endfunction()

# qor_add_test(target): a GoogleTest executable, run natively or under Wine.
function(qor_add_test target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  qor_place_archive_library(${target})
  add_test(NAME ${target} COMMAND ${target})
  _qor_test_environment(${target})
endfunction()

# qor_add_gui_test(target): as qor_add_test, inside a private Xvfb display, on a Wine desktop
# of that display's own (desktop_run), so that GUI tests can run side by side.
function(qor_add_gui_test target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  qor_place_archive_library(${target})
  add_test(NAME ${target}
           COMMAND "${CMAKE_SOURCE_DIR}/scripts/with-xvfb" ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:desktop_run> $<TARGET_FILE:${target}>)
  _qor_test_environment(${target})
endfunction()

# qor_add_http_test(target): as qor_add_gui_test, with the test HTTP server running beside it
# (scripts/with-http-server: QOR_HTTP_PORT and the served folder QOR_HTTP_FOLDER_WIN).
function(qor_add_http_test target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  qor_place_archive_library(${target})
  add_test(NAME ${target}
           COMMAND "${CMAKE_SOURCE_DIR}/scripts/with-http-server"
                   "${CMAKE_SOURCE_DIR}/scripts/with-xvfb" ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:desktop_run> $<TARGET_FILE:${target}>)
  set_tests_properties(${target} PROPERTIES TIMEOUT 300)
  _qor_test_environment(${target})
endfunction()
