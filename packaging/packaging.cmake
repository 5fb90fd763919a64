# The man page, the shell completions, the software centre's entry, the
# copyright and changelog, and the Debian package that holds them with the
# program (`make package`, made by CPack), with their checks (CTest label
# package). Included by the top-level CMakeLists.txt after its own installs.

set(LINKLOOM_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(LINKLOOM_PACKAGE_OUT ${CMAKE_BINARY_DIR}/packaging)
# The release the changelog's latest entry, the man page and the software
# centre's entry name; keep it in step with packaging/changelog.
set(LINKLOOM_RELEASE_DATE 2026-12-14)
set(LINKLOOM_HOMEPAGE https://github.com/linkloom/linkloom CACHE STRING
    "The project's home page, which the package and the software centre's entry name")
# The software centre shows the screenshots from this address: docs/ of the
# release's tag.
set(LINKLOOM_SCREENSHOT_BASE
    https://raw.githubusercontent.com/linkloom/linkloom/v${PROJECT_VERSION}/docs)
set(LINKLOOM_MAINTAINER
    "Linkloom maintainers <maintainers@users.noreply.c-seed-acded967.example>" CACHE STRING
    "The Maintainer field of the Debian package")

# Dates written into the man page and the package's files: SOURCE_DATE_EPOCH
# when the build is given one, the release's date otherwise, so that the same
# sources build the same package.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(LINKLOOM_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND date -u -d ${LINKLOOM_RELEASE_DATE} +%s
                  OUTPUT_VARIABLE LINKLOOM_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
endif()

# Debian's scdoc turns the man page's source into roff; the installed page
# and the changelog are compressed as Debian wants: gzip -9, no name or time.
find_program(LINKLOOM_SCDOC scdoc REQUIRED)
# The man page sits at the top of the build folder, beside the program:
# `man -l build/linkloom.1`.
set(LINKLOOM_MAN_PAGE ${CMAKE_BINARY_DIR}/linkloom.1)
add_custom_command(OUTPUT ${LINKLOOM_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${LINKLOOM_SOURCE_DATE_EPOCH}
          sh -c "\"$1\" < \"$2\" > \"$3\"" scdoc ${LINKLOOM_SCDOC}
          ${LINKLOOM_PACKAGING}/linkloom.1.scd ${LINKLOOM_MAN_PAGE}
  DEPENDS ${LINKLOOM_PACKAGING}/linkloom.1.scd
  COMMENT "Writing the man page linkloom.1" VERBATIM)
add_custom_command(OUTPUT ${LINKLOOM_MAN_PAGE}.gz ${LINKLOOM_PACKAGE_OUT}/changelog.gz
  COMMAND sh -c "gzip -9nc \"$1\" > \"$1.gz\"" gzip ${LINKLOOM_MAN_PAGE}
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${LINKLOOM_PACKAGING}/changelog
          ${LINKLOOM_PACKAGE_OUT}/changelog.gz
  DEPENDS ${LINKLOOM_MAN_PAGE} ${LINKLOOM_PACKAGING}/changelog VERBATIM)
add_custom_target(linkloom_documents ALL
  DEPENDS ${LINKLOOM_MAN_PAGE}.gz ${LINKLOOM_PACKAGE_OUT}/changelog.gz)

set(LINKLOOM_APPSTREAM_ID io.github.linkloom.linkloom)
set(LINKLOOM_METAINFO ${LINKLOOM_PACKAGE_OUT}/${LINKLOOM_APPSTREAM_ID}.metainfo.xml)
configure_file(${LINKLOOM_PACKAGING}/${LINKLOOM_APPSTREAM_ID}.metainfo.xml.in
               ${LINKLOOM_METAINFO} @ONLY)

install(FILES ${LINKLOOM_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${LINKLOOM_PACKAGING}/completions/linkloom.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME linkloom)
install(FILES ${LINKLOOM_PACKAGING}/completions/_linkloom
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${LINKLOOM_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LINKLOOM_PACKAGING}/copyright ${LINKLOOM_PACKAGE_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# systemd user units: systemd reads them from share/systemd/user under the
# home folder's ~/.local and under /usr/local, while Debian keeps a package's
# in /usr/lib/systemd/user. LINKLOOM_SYSTEMD_USER_UNIT_DIR, when set, names
# the folder (relative to the prefix); empty, the prefix decides when
# installing: lib/systemd/user under /usr, share/systemd/user elsewhere.
set(LINKLOOM_SYSTEMD_USER_UNIT_DIR "" CACHE STRING
    "Where systemd user units are installed, relative to the prefix (empty: by the prefix)")
function(linkloom_install_user_unit file)
  if(LINKLOOM_SYSTEMD_USER_UNIT_DIR)
    install(FILES ${file} DESTINATION ${LINKLOOM_SYSTEMD_USER_UNIT_DIR})
    return()
  endif()
  install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
      set(linkloom_user_unit_dir lib/systemd/user)
    else()
      set(linkloom_user_unit_dir share/systemd/user)
    endif()]])
  install(FILES ${file} DESTINATION "\${linkloom_user_unit_dir}")
endfunction()

# The Debian package. Its Depends come from dpkg-shlibdeps, which reads the
# libraries the executable and both modules link.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE LINKLOOM_DEB_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(LINKLOOM_DEB ${CMAKE_BINARY_DIR}/linkloom_${PROJECT_VERSION}_${LINKLOOM_DEB_ARCH}.deb)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME linkloom)
set(CPACK_PACKAGE_VENDOR "The Linkloom authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Installs into the package's tree through DESTDIR, so that the install sees
# the prefix the package will have, /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "turn a folder of Internet shortcuts into one HTML page of links")
set(CPACK_DEBIAN_FILE_NAME linkloom_${PROJECT_VERSION}_${LINKLOOM_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${LINKLOOM_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LINKLOOM_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LINKLOOM_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# `linkloom check` asks https servers through libcurl, which needs the
# certificate authorities to trust them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ca-certificates)
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Linkloom turns a folder tree of Internet shortcut files (Windows url and
website files, macOS webloc files, desktop links) into one HTML page of
links: each shortcut becomes a link titled with the file's name, and each
subfolder a section of the page, with a title, a background picture,
colours, an index and a table of links to choose.
.
The same tree can be exported as a bookmark file that browsers import, as
JSON or as Markdown, and its links checked for dead, moved and duplicate
ones. It works from a window (Qt 6) or from the command line.")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# CPack reads SOURCE_DATE_EPOCH for the times of the package's files.
set(CPACK_PROJECT_CONFIG_FILE ${LINKLOOM_PACKAGE_OUT}/cpack_options.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
     "  set(ENV{SOURCE_DATE_EPOCH} ${LINKLOOM_SOURCE_DATE_EPOCH})\n"
     "endif()\n")
include(CPack)

# ---------------------------------------------------------------------------
# Checks (CTest label package). The package is made once, by the fixture
# package_deb, for the checks that read it. Not in a sanitizer's build, whose
# files no package should hold and whose modules only load into a program
# that starts with the sanitizer's runtime.
if(NOT LINKLOOM_SANITIZE AND NOT LINKLOOM_FUZZ)
  add_test(NAME package_deb
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(package_deb PROPERTIES FIXTURES_SETUP linkloom_deb TIMEOUT 120)
  # Debian's own checks on the package: any error fails.
  add_test(NAME package_lintian COMMAND lintian --fail-on error ${LINKLOOM_DEB})
  # The program run from the package's files, and from a `cmake --install`
  # prefix.
  add_test(NAME package_runs_installed
    COMMAND ${LINKLOOM_PACKAGING}/check_installed.sh deb ${LINKLOOM_DEB} ${CMAKE_SOURCE_DIR})
  set_tests_properties(package_lintian package_runs_installed PROPERTIES
    FIXTURES_REQUIRED linkloom_deb TIMEOUT 120)
  add_test(NAME package_runs_from_prefix
    COMMAND ${LINKLOOM_PACKAGING}/check_installed.sh prefix ${CMAKE_BINARY_DIR}
            ${CMAKE_SOURCE_DIR})
  # Installing writes the build folder's install_manifest.txt, as CPack's
  # install does: one at a time.
  set_tests_properties(package_deb package_runs_from_prefix PROPERTIES
    RESOURCE_LOCK linkloom_install)
endif()

# The desktop entry, the software centre's entry and the man page: any
# warning fails, as any error does.
add_test(NAME package_desktop_entry
  COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/data/linkloom.desktop)
add_test(NAME package_metainfo COMMAND appstreamcli validate --no-net ${LINKLOOM_METAINFO})
add_test(NAME package_man_warnings
  COMMAND sh -c "man --warnings -E UTF-8 -l \"$1\" > /dev/null" man ${LINKLOOM_MAN_PAGE})
set_tests_properties(package_desktop_entry package_man_warnings PROPERTIES
  FAIL_REGULAR_EXPRESSION ".")
set_tests_properties(package_metainfo PROPERTIES FAIL_REGULAR_EXPRESSION "^[EW]:")

# The man page and the completions against each command's --help.
foreach(kind_file IN ITEMS "man;linkloom.1.scd" "bash;completions/linkloom.bash"
                           "zsh;completions/_linkloom")
  list(GET kind_file 0 kind)
  list(GET kind_file 1 file)
  add_test(NAME package_${kind}_matches_help
    COMMAND python3 ${LINKLOOM_PACKAGING}/check_help_agreement.py $<TARGET_FILE:linkloom>
            ${LINKLOOM_PACKAGING}/pending-options ${kind} ${LINKLOOM_PACKAGING}/${file})
endforeach()

get_property(linkloom_package_tests DIRECTORY PROPERTY TESTS)
list(FILTER linkloom_package_tests INCLUDE REGEX "^package_")
set_tests_properties(${linkloom_package_tests} PROPERTIES LABELS package)

# What Debian builds its programs with: the installed executable and modules
# resolve every symbol at start and keep their relocations read-only after.
foreach(installed IN ITEMS linkloom linkloom_window_module linkloom_check_module)
  target_link_options(${installed} PRIVATE LINKER:-z,relro LINKER:-z,now)
endforeach()
