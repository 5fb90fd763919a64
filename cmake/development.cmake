# Everything beyond the program: tests, fuzz targets, screenshots, the man
# page and the Debian package, and the benchmarks. Included by the top-level
# CMakeLists.txt unless LINKLOOM_PROGRAM_ONLY is on.

find_package(GTest REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Test)
include(GoogleTest)
enable_testing()


# Tests sit beside the code they test; shared helpers live in src/testing,
# a layer above form.
linkloom_layer(testing USES form SOURCES
  src/testing/test_support.cpp
  src/testing/test_support_posix.cpp
  src/testing/memory_file_system.cpp
  src/testing/processes.cpp
  src/testing/processes_posix.cpp
  src/testing/fault_support.cpp
  src/testing/dumped_dom.cpp
  src/testing/firefox_import.cpp
  src/testing/link_server.cpp
  src/testing/link_server_posix.cpp
)
# The link checker's tests ask a web server of their own, run by Python.
set_source_files_properties(src/testing/link_server_posix.cpp PROPERTIES COMPILE_DEFINITIONS
  LINKLOOM_LINK_SERVER="${CMAKE_SOURCE_DIR}/src/testing/link_server.py")
target_link_libraries(linkloom_testing PUBLIC GTest::gtest PRIVATE SQLite::SQLite3)

# Registers a test binary under `LABEL`, linked to the layers it tests
# (USES) and the test helpers. A GoogleTest binary gives CTest one test per
# case; a binary marked WHOLE (a Qt Test suite) is one test. Every test finds
# the executable through LINKLOOM, and ENVIRONMENT adds more variables.
function(linkloom_test name)
  cmake_parse_arguments(PARSE_ARGV 1 TEST "WHOLE" "LABEL;TIMEOUT" "SOURCES;USES;ENVIRONMENT")
  add_executable(${name} ${TEST_SOURCES})
  foreach(used IN LISTS TEST_USES)
    target_link_libraries(${name} PRIVATE linkloom_${used})
  endforeach()
  target_link_libraries(${name} PRIVATE linkloom_testing)
  linkloom_warnings(${name})
  add_dependencies(${name} linkloom)
  set(environment "LINKLOOM=$<TARGET_FILE:linkloom>" ${TEST_ENVIRONMENT})
  set(timeout "")
  if(TEST_TIMEOUT)
    set(timeout TIMEOUT ${TEST_TIMEOUT})
  endif()
  if(TEST_WHOLE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${TEST_LABEL} ${timeout})
    set_property(TEST ${name} PROPERTY ENVIRONMENT ${environment})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    string(REPLACE ";" "\\;" environment "${environment}")
    gtest_discover_tests(${name} PROPERTIES LABELS ${TEST_LABEL} ${timeout}
                         ENVIRONMENT "${environment}" DISCOVERY_TIMEOUT 30)
  endif()
endfunction()

linkloom_test(platform_tests LABEL unit USES platform SOURCES
  src/platform/ascii_test.cpp
  src/platform/encoding_test.cpp
  src/platform/path_text_posix_test.cpp
  src/platform/drives_test.cpp
  src/platform/fs_posix_test.cpp
  src/platform/file_system_contract_test.cpp
  src/platform/default_folder_test.cpp
  src/platform/registry_store_test.cpp
  src/platform/registry_store_contract_test.cpp
  src/platform/folder_watch_test.cpp
  src/platform/sha256_test.cpp
  src/platform/clock_test.cpp
  src/platform/descriptors_test.cpp
  src/platform/module_test.cpp
  src/platform/paths_test.cpp
  src/platform/signals_test.cpp
  src/platform/terminal_test.cpp
  src/testing/test_support_test.cpp
  src/testing/memory_file_system_test.cpp
  src/testing/processes_test.cpp
  src/testing/program_run_test.cpp
)
# The settings store's tests also open its SQLite file directly.
target_link_libraries(platform_tests PRIVATE SQLite::SQLite3)
# A program that shows what it was given, for the tests of running programs,
# beside the executable.
add_executable(process_probe src/testing/process_probe.cpp)
linkloom_warnings(process_probe)
add_dependencies(platform_tests process_probe)
# A module for the module loader's tests, beside them in the build folder.
add_library(linkloom_test_module MODULE src/platform/module_test_entry.cpp)
linkloom_warnings(linkloom_test_module)
set_target_properties(linkloom_test_module PROPERTIES PREFIX "" OUTPUT_NAME linkloom-test-module
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(platform_tests linkloom_test_module)

linkloom_test(form_tests LABEL unit USES form SOURCES
  src/form/fields_test.cpp
  src/form/frm_url_layout_test.cpp
)

linkloom_test(read_tests LABEL unit USES read SOURCES
  src/read/shortcut_kinds_test.cpp
  src/read/shortcut_test.cpp
  src/read/webloc_test.cpp
  src/read/desktop_entry_test.cpp
)
# The .webloc tests make binary property lists with libplist.
target_link_libraries(read_tests PRIVATE PkgConfig::PLIST)

linkloom_test(walk_tests LABEL unit USES walk SOURCES
  src/walk/text_blocks_test.cpp
  src/walk/name_pattern_test.cpp
  src/walk/link_order_test.cpp
  src/walk/scanner_test.cpp
)

linkloom_test(render_tests LABEL unit USES render SOURCES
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
  src/render/render_test.cpp
  src/render/terminal_text_test.cpp
)
target_link_libraries(render_tests PRIVATE nlohmann_json::nlohmann_json)

linkloom_test(generation_tests LABEL unit USES window SOURCES
  src/window/page_writer_test.cpp
  src/window/generator_test.cpp
)

linkloom_test(check_tests LABEL unit USES check SOURCES
  src/check/address_parts_test.cpp
  src/check/duplicates_test.cpp
  src/check/host_schedule_test.cpp
  src/check/icon_fetch_test.cpp
  src/check/icon_page_test.cpp
  src/check/link_check_test.cpp
  src/check/redirects_test.cpp
  src/check/link_check_descriptors_test.cpp
  src/platform/http_requests_test.cpp
)

linkloom_test(settings_tests LABEL unit USES settings SOURCES
  src/settings/registry_access_test.cpp
  src/settings/settings_test.cpp
)

linkloom_test(cli_tests LABEL cli USES cli SOURCES
  src/cli/command_line_test.cpp
  src/cli/check_test.cpp
  src/cli/check_progress_test.cpp
  src/cli/fetch_icons_test.cpp
  src/cli/kinds_option_test.cpp
  src/cli/link_marking_test.cpp
  src/cli/scan_options_test.cpp
  src/cli/modern_options_test.cpp
  src/cli/style_option_test.cpp
  src/cli/export_test.cpp
  src/cli/export_clients_test.cpp
  src/cli/generate_interrupt_test.cpp
  src/cli/progress_test.cpp
  src/cli/report_test.cpp
)
target_link_libraries(cli_tests PRIVATE linkloom_check_command nlohmann_json::nlohmann_json)

# `linkloom watch` following a changing tree, run as a program and in this
# process with a stand-in for the system's watch (CTest label watch).
linkloom_test(watch_tests LABEL watch TIMEOUT 180 USES cli SOURCES
  src/cli/watch_test.cpp
  src/cli/watch_run_test.cpp
)

# Real faults: permissions as another user (nobody, when run as root), locked
# and cut-short stores, 50,000 shortcuts, 1,500 levels, a 200 MB line,
# entries that change while the scan runs (CTest label fault).
linkloom_test(fault_tests LABEL fault USES cli window SOURCES
  src/platform/fs_posix_fault_test.cpp
  src/walk/scanner_fault_test.cpp
  src/window/generator_fault_test.cpp
  src/cli/generate_fault_test.cpp
)
target_link_libraries(fault_tests PRIVATE SQLite::SQLite3)

# The page in a real browser: Debian's headless Chromium reads pages made
# from hostile names (CTest label browser; scripts/setup installs chromium,
# whose first start takes seconds).
linkloom_test(browser_tests LABEL browser TIMEOUT 300 USES window SOURCES
  src/testing/dumped_dom_test.cpp
  src/render/page_in_browser_test.cpp
)

# The modern page driven in Debian's Chromium by puppeteer-core, with axe-core
# for accessibility: node's test runner runs tests/browser/*.test.js, whose npm
# packages scripts/setup installs (CTest label browser). One test per file,
# so the sample's and the 10,000-shortcut page's run side by side; the larger
# one, the slowest test of the label, starts first.
find_program(LINKLOOM_NODE node REQUIRED)
# A modern page with icons and dead and moved links, written through
# LinkMarks directly, for the tests and the screenshots.
add_executable(modern_page_marks src/render/modern_page_marks_main.cpp)
target_link_libraries(modern_page_marks PRIVATE linkloom_render linkloom_testing)
linkloom_warnings(modern_page_marks)
set(LINKLOOM_BROWSER_TESTS ${CMAKE_SOURCE_DIR}/tests/browser)
foreach(page IN ITEMS sample large marks fetched)
  add_test(NAME modern_${page}_page_in_chromium
           COMMAND ${LINKLOOM_NODE} --test ${LINKLOOM_BROWSER_TESTS}/${page}_page.test.js)
  set_tests_properties(modern_${page}_page_in_chromium PROPERTIES LABELS browser TIMEOUT 300
    ENVIRONMENT "LINKLOOM=$<TARGET_FILE:linkloom>;LINKLOOM_MAKE_TREE=$<TARGET_FILE:bench_make_tree>;LINKLOOM_MARKS_PAGE=$<TARGET_FILE:modern_page_marks>;LINKLOOM_SAMPLE=${CMAKE_SOURCE_DIR}/examples/favorites")
endforeach()
set_tests_properties(modern_large_page_in_chromium PROPERTIES COST 1000)

# Bookmark files in a real browser: Debian's headless firefox-esr imports
# them into a fresh profile, whose first start takes seconds (CTest label
# browser; scripts/setup installs firefox-esr).
linkloom_test(firefox_tests LABEL browser TIMEOUT 180 USES render SOURCES
  src/render/bookmarks_in_firefox_test.cpp
)

add_subdirectory(fuzz)

# Window tests: Qt Test on the offscreen platform, no display needed.
linkloom_test(window_tests WHOLE LABEL window TIMEOUT 120 USES ui
  ENVIRONMENT QT_QPA_PLATFORM=offscreen
  SOURCES
  src/ui/window_test_main.cpp
  src/ui/window_fixture.cpp
  src/ui/frm_url_layout_test.cpp
  src/ui/frm_url_fields_test.cpp
  src/ui/frm_url_run_test.cpp
  src/ui/window_placement_test.cpp
)
set_target_properties(window_tests PROPERTIES AUTOMOC ON)
target_link_libraries(window_tests PRIVATE Qt6::Test)

# The window under a real window manager, openbox on Xvfb, which the test
# starts and stops itself (scripts/setup installs them).
add_test(NAME window_under_openbox
         COMMAND ${CMAKE_SOURCE_DIR}/tests/window/window_manager.sh $<TARGET_FILE:linkloom>)
set_tests_properties(window_under_openbox PROPERTIES LABELS window TIMEOUT 120)

# `make screenshots`: each tab at a first start, from a throw-away home
# holding the sample shortcuts, to docs/tab-*.png; then the sample's modern
# page in Chromium at 390 and 1280 px, light and dark, to docs/modern-*.png.
add_executable(linkloom_screenshots src/ui/screenshots_main.cpp)
target_link_libraries(linkloom_screenshots PRIVATE linkloom_ui linkloom_exit_status)
linkloom_warnings(linkloom_screenshots)
set(LINKLOOM_SCREENSHOT_HOME /tmp/linkloom-screenshots)
add_custom_target(screenshots
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${LINKLOOM_SCREENSHOT_HOME}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/examples/favorites
          ${LINKLOOM_SCREENSHOT_HOME}/Favorites
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_SOURCE_DIR}/docs
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:linkloom_screenshots> ${LINKLOOM_SCREENSHOT_HOME} ${CMAKE_SOURCE_DIR}/docs
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${LINKLOOM_SCREENSHOT_HOME}
  COMMAND ${LINKLOOM_NODE} ${LINKLOOM_BROWSER_TESTS}/screenshots.js $<TARGET_FILE:linkloom>
          ${CMAKE_SOURCE_DIR}/examples/favorites ${CMAKE_SOURCE_DIR}/docs $<TARGET_FILE:modern_page_marks>
  DEPENDS linkloom_screenshots linkloom modern_page_marks
  COMMENT "Rendering the window's tabs to docs/tab-*.png and the modern page to docs/modern-*.png"
  VERBATIM)

# What `cmake --install` puts in place, installed under a throw-away prefix
# and DESTDIR: the unit must start the program installed beside it.
add_test(NAME install_tests COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
         -DWORK=${CMAKE_BINARY_DIR}/install-test -P ${CMAKE_SOURCE_DIR}/cmake/install_test.cmake)
set_tests_properties(install_tests PROPERTIES LABELS watch TIMEOUT 60)

# The man page, the shell completions, the software centre's entry and the
# Debian package (`make package`), with their checks (CTest label package).
include(packaging/packaging.cmake)
linkloom_install_user_unit(${LINKLOOM_UNIT})

# ---------------------------------------------------------------------------
# Benchmarks (bench/). `make bench` measures `linkloom generate` against the
# I/O floor (read by one thread and by one per core, and, run as root, with a
# cold page cache), on the command line, with --jobs 1 and through the
# window, `linkloom export`
# against generate and `linkloom check` of 2,000 links on 20 local servers
# against the same requests one after another, and runs the micro-benchmarks;
# `make test` runs only a seconds-long smoke run of them (CTest label bench). Their programs go to build/bench/.

enable_language(C)
find_package(benchmark REQUIRED)
set(LINKLOOM_BENCH_DIR ${CMAKE_BINARY_DIR}/bench)
set(LINKLOOM_BENCH_WORK ${CMAKE_BINARY_DIR}/bench-work CACHE PATH
    "Where `make bench` keeps its trees of shortcuts, pages and homes")

add_library(linkloom_tree_maker STATIC bench/tree_maker.c)
target_include_directories(linkloom_tree_maker PUBLIC bench)
linkloom_warnings(linkloom_tree_maker)

add_library(linkloom_bench_runner STATIC bench/run_command.cpp bench/slow_servers.cpp)
target_include_directories(linkloom_bench_runner PUBLIC bench)
linkloom_warnings(linkloom_bench_runner)

add_executable(bench_make_tree bench/make_tree.c)
target_link_libraries(bench_make_tree PRIVATE linkloom_tree_maker)
# The floor reads with a thread per core when asked (floor --threads N).
add_executable(bench_floor bench/floor.c bench/floor_walk.c)
target_link_libraries(bench_floor PRIVATE Threads::Threads)
# The batched floor: the walk, then N threads reading through io_uring.
add_executable(bench_uring_floor bench/uring_floor.c bench/floor_walk.c)
target_link_libraries(bench_uring_floor PRIVATE PkgConfig::URING Threads::Threads)
add_executable(linkloom_bench bench/bench_main.cpp bench/measure.cpp bench/cold_cache.cpp
               bench/report.cpp bench/check_bench.cpp)
target_link_libraries(linkloom_bench PRIVATE linkloom_bench_runner CLI11::CLI11)
# The web server the check is measured against: 127.0.0.1 only, a thread
# per connection, every answer 200 after a delay.
add_executable(bench_slow_server bench/slow_server.cpp)
target_link_libraries(bench_slow_server PRIVATE Threads::Threads)
add_executable(linkloom_window_bench bench/window_bench.cpp)
target_link_libraries(linkloom_window_bench PRIVATE linkloom_ui Qt6::Test)
add_executable(linkloom_micro_bench bench/micro_bench.cpp)
target_link_libraries(linkloom_micro_bench PRIVATE linkloom_render linkloom_testing linkloom_tree_maker
                      benchmark::benchmark)
set(linkloom_bench_programs bench_make_tree bench_floor bench_uring_floor bench_slow_server linkloom_bench
    linkloom_window_bench linkloom_micro_bench)
foreach(program IN LISTS linkloom_bench_programs)
  linkloom_warnings(${program})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LINKLOOM_BENCH_DIR})
endforeach()
set_target_properties(bench_make_tree PROPERTIES OUTPUT_NAME make_tree)
set_target_properties(bench_floor PROPERTIES OUTPUT_NAME floor)
set_target_properties(bench_uring_floor PROPERTIES OUTPUT_NAME uring_floor)
set_target_properties(bench_slow_server PROPERTIES OUTPUT_NAME slow_server)

add_executable(bench_smoke_tests bench/bench_smoke_test.cpp)
target_link_libraries(bench_smoke_tests PRIVATE linkloom_render linkloom_testing linkloom_tree_maker
                      linkloom_bench_runner GTest::gtest_main)
linkloom_warnings(bench_smoke_tests)
add_dependencies(bench_smoke_tests linkloom ${linkloom_bench_programs})
add_test(NAME bench_smoke_tests COMMAND bench_smoke_tests)
set_tests_properties(bench_smoke_tests PROPERTIES LABELS bench TIMEOUT 120
  ENVIRONMENT "LINKLOOM=$<TARGET_FILE:linkloom>;LINKLOOM_BENCH_DIR=${LINKLOOM_BENCH_DIR}")
# The modern page's size and filter in Chromium, on a small tree, without
# the targets (bench/page_bench.js).
add_test(NAME page_bench_smoke COMMAND ${LINKLOOM_NODE} ${CMAKE_SOURCE_DIR}/bench/page_bench.js
         --linkloom $<TARGET_FILE:linkloom> --make-tree $<TARGET_FILE:bench_make_tree>
         --links 300 --keystrokes 4)
set_tests_properties(page_bench_smoke PROPERTIES LABELS bench TIMEOUT 120)
add_test(NAME micro_bench_smoke COMMAND linkloom_micro_bench --benchmark_min_time=0.01)
set_tests_properties(micro_bench_smoke PROPERTIES LABELS bench TIMEOUT 60
  FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")

add_custom_target(bench
  COMMAND $<TARGET_FILE:linkloom_micro_bench>
  COMMAND $<TARGET_FILE:linkloom_bench> --linkloom $<TARGET_FILE:linkloom>
          --floor $<TARGET_FILE:bench_floor> --uring-floor $<TARGET_FILE:bench_uring_floor>
          --make-tree $<TARGET_FILE:bench_make_tree>
          --window $<TARGET_FILE:linkloom_window_bench>
          --slow-server $<TARGET_FILE:bench_slow_server> --work ${LINKLOOM_BENCH_WORK}
          --sizes 10000,100000 --runs 5 --check-targets
  COMMAND ${LINKLOOM_NODE} ${CMAKE_SOURCE_DIR}/bench/page_bench.js --linkloom $<TARGET_FILE:linkloom>
          --make-tree $<TARGET_FILE:bench_make_tree> --check-targets
  DEPENDS linkloom ${linkloom_bench_programs}
  COMMENT "Measuring linkloom generate against the I/O floor, export against generate, and check"
  USES_TERMINAL VERBATIM)
