# The Windows build's tests (`make windows-test`, which runs them under Wine
# through scripts/wine-ctest): GoogleTest built with the cross compiler from
# Debian's sources, and the tests of the code both systems share, from the
# same sources as Linux's, with the Windows platform layer below them. Tests
# of what only Linux has (io_uring, inotify, signals, SQLite, permissions as
# another user, the Qt window, libcurl) stay in cmake/development.cmake.

set(LINKLOOM_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources (Debian's googletest package)")
if(NOT EXISTS ${LINKLOOM_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(STATUS "No GoogleTest sources in ${LINKLOOM_GOOGLETEST_SOURCE}: the Windows tests are "
                 "not built (scripts/setup windows installs them)")
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${LINKLOOM_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
enable_testing()

linkloom_layer(testing USES form SOURCES
  src/testing/test_support.cpp
  src/testing/test_support_win32.cpp
  src/testing/memory_file_system.cpp
  src/testing/link_server.cpp
  src/testing/link_server_win32.cpp
  src/testing/processes.cpp
  src/testing/processes_win32.cpp
)
target_link_libraries(linkloom_testing PUBLIC gtest PRIVATE ws2_32)
target_compile_definitions(linkloom_testing PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0A00)
# The link checker's tests ask Linux's python3 for link_server.py, which
# Wine runs beside them.
set_source_files_properties(src/testing/link_server_win32.cpp PROPERTIES COMPILE_DEFINITIONS
  LINKLOOM_LINK_SERVER="${CMAKE_SOURCE_DIR}/src/testing/link_server.py")

# A program that shows what it was given, for the tests of running programs.
add_executable(process_probe src/testing/process_probe.cpp)
target_link_libraries(process_probe PRIVATE linkloom_platform)
target_compile_definitions(process_probe PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
linkloom_warnings(process_probe)

# A test binary under `LABEL`, linked to the layers it tests (USES) and the
# test helpers, whose cases run alone when SERIAL is given; CTest asks it for its cases under Wine when the tests run,
# leaving out those named in LINUX_ONLY. As on Linux, LINKLOOM names the
# executable, as a Windows path: Wine shows the Linux root as drive Z:.
# (One variable only: CTest's discovery of the cases before they run makes
# a list of variables into properties of their own.)
function(linkloom_windows_test name)
  cmake_parse_arguments(PARSE_ARGV 1 TEST "SERIAL" "LABEL" "SOURCES;USES;LINUX_ONLY")
  add_executable(${name} ${TEST_SOURCES})
  foreach(used IN LISTS TEST_USES)
    target_link_libraries(${name} PRIVATE linkloom_${used})
  endforeach()
  target_link_libraries(${name} PRIVATE linkloom_testing gtest_main)
  linkloom_warnings(${name})
  add_dependencies(${name} linkloom process_probe)
  set(filter "")
  if(TEST_LINUX_ONLY)
    list(JOIN TEST_LINUX_ONLY ":" excluded)
    set(filter TEST_FILTER "-${excluded}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 ${filter}
                       PROPERTIES LABELS ${TEST_LABEL} RUN_SERIAL ${TEST_SERIAL}
                       ENVIRONMENT "LINKLOOM=Z:$<TARGET_FILE:linkloom>")
endfunction()

linkloom_windows_test(platform_tests LABEL unit USES platform SOURCES
  src/platform/ascii_test.cpp
  src/platform/encoding_test.cpp
  src/platform/sha256_test.cpp
  src/platform/path_text_win32_test.cpp
  src/platform/fs_win32_test.cpp
  src/platform/registry_store_contract_test.cpp
  src/platform/registry_store_win32_test.cpp
  src/testing/memory_file_system_test.cpp
  src/testing/program_run_test.cpp
)

linkloom_windows_test(read_tests LABEL unit USES read SOURCES
  src/read/shortcut_kinds_test.cpp
  src/read/shortcut_test.cpp
  src/read/webloc_test.cpp
  src/read/desktop_entry_test.cpp
)
# The .webloc tests make binary property lists with libplist.
target_link_libraries(read_tests PRIVATE linkloom_libplist)

linkloom_windows_test(walk_tests LABEL unit USES walk SOURCES
  src/walk/text_blocks_test.cpp
  src/walk/name_pattern_test.cpp
  src/walk/link_order_test.cpp
)

linkloom_windows_test(render_tests LABEL unit USES render SOURCES
  src/render/link_icons_test.cpp
  src/render/link_list_test.cpp
  src/render/credentials_test.cpp
  src/render/escape_test.cpp
  src/render/icon_cache_test.cpp
  src/render/icon_image_test.cpp
  src/render/readable_text_test.cpp
  src/render/page_lines_test.cpp
  src/render/modern_page_test.cpp
  src/render/modern_page_extras_test.cpp
  src/render/export_walk_test.cpp
  src/render/export_netscape_test.cpp
  src/render/export_json_test.cpp
  src/render/export_markdown_test.cpp
  src/render/health_report_test.cpp
  src/render/terminal_text_test.cpp
)
target_link_libraries(render_tests PRIVATE nlohmann_json::nlohmann_json)

# The cases that build drives from folders, as Linux's mount points are,
# stay Linux's: Windows' drives are its drive letters (fs_win32_test.cpp).
linkloom_windows_test(form_tests LABEL unit USES form SOURCES
  src/form/fields_test.cpp
  src/form/frm_url_layout_test.cpp
  LINUX_ONLY
  FolderListTest.ADriveTextMovesToThatDrivesCurrentFolder
  FolderListTest.DriveListRaisesChangeOnlyWhenTheDriveChanges
)

# The link checker and the system's HTTP client (WinHTTP), against the same
# test server as on Linux. Running out of descriptors is Linux's alone.
linkloom_windows_test(check_tests LABEL unit USES check SOURCES
  src/check/address_parts_test.cpp
  src/check/duplicates_test.cpp
  src/check/host_schedule_test.cpp
  src/check/icon_fetch_test.cpp
  src/check/icon_page_test.cpp
  src/check/link_check_test.cpp
  src/check/redirects_test.cpp
  src/platform/http_requests_test.cpp
)

linkloom_windows_test(settings_tests LABEL unit USES settings SOURCES
  src/settings/registry_access_test.cpp
  src/settings/settings_test.cpp
  LINUX_ONLY
  SettingsTest.UnusableValuesAreSkipped
  SettingsTest.AStoredDriveThatDiffersMovesItsFolderList
  RegistryAccessTest.TheRoutingChoosesTheDestination
  RegistryAccessTest.FieldsRefuseWhatTheyCannotShow
)

# The folder watch on ReadDirectoryChangesW. Wine 8 makes no symbolic links
# or junctions (CreateSymbolicLinkW does nothing there), so the cases of
# links to folders stay Linux's.
linkloom_windows_test(folder_watch_tests LABEL watch USES platform SOURCES
  src/platform/folder_watch_test.cpp
  LINUX_ONLY
  FolderWatchTest.TellsOfLinksToFoldersComingAndGoing
)

# `linkloom watch` run in this process (watch_run_test.cpp); the tests that
# run it as a program and signal it stay Linux's (watch_test.cpp), and so do
# the messages that name inotify's limits.
linkloom_windows_test(watch_tests LABEL watch USES cli SOURCES
  src/cli/check_module_win32.cpp
  src/cli/watch_run_test.cpp
  LINUX_ONLY
  WatchFallbackTest.RescansWhenTheSystemsLimitIsReached
)
# The page's icons may be fetched, which is part of the executable here.
target_link_libraries(watch_tests PRIVATE linkloom_check_command)

# The command line run in this process and as a program, from the same
# sources as Linux's; `linkloom check` is part of the command line here, as
# in the executable. The settings store as a file (registry.db) is Linux's:
# Windows keeps the settings in the registry, and a test that saves them
# there would change what every later test reads, since all share the one
# registry of the Wine prefix, which outlives the run (on Linux each test
# has a settings folder of its own).
linkloom_windows_test(cli_tests LABEL cli USES cli SOURCES
  src/cli/check_module_win32.cpp
  src/cli/check_progress_test.cpp
  src/cli/fetch_icons_test.cpp
  src/cli/export_test.cpp
  src/cli/generate_interrupt_test.cpp
  src/cli/progress_test.cpp
  src/cli/report_test.cpp
  LINUX_ONLY
  ExportTest.TheSettingsAreReadButNeverWritten
  ExportTest.AStoredFolderThatIsGoneStopsTheExport
)
target_link_libraries(cli_tests PRIVATE linkloom_check_command)

# The resources of linkloom.exe (cmake/windows_resources.cmake), read back
# through the system's version, resource and activation-context calls.
linkloom_windows_test(resources_tests LABEL unit SOURCES
  src/winres/resources_test.cpp
)
target_link_libraries(resources_tests PRIVATE linkloom_version version)
target_compile_definitions(resources_tests PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0A00)

# The window, built on the Win32 API, driven through window messages on the
# X display that scripts/wine-ctest starts for the run: in this process
# (window_tests), and as the program itself from a second process
# (window_program_tests), which uses the settings' real key in the prefix's
# one registry. Each runs alone: the keyboard's focus belongs to the one
# window in front, which windows of tests side by side would take from each
# other. Both carry the executable's manifest, for
# the common controls of version 6.
linkloom_windows_test(window_tests LABEL window SERIAL USES winui SOURCES
  src/winui/window_test_fixture.cpp
  src/winui/frm_url_win32_test.cpp
  src/winui/frm_url_win32_run_test.cpp
)
linkloom_windows_test(window_program_tests LABEL window SERIAL USES winui SOURCES
  src/winui/frm_url_win32_program_test.cpp
)
foreach(window_test IN ITEMS window_tests window_program_tests)
  target_compile_definitions(${window_test} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                             _WIN32_WINNT=0x0A00)
  linkloom_windows_resources(${window_test})
endforeach()
