# The download a Windows user installs (`make windows-package`, target
# windows_package): linkloom-<version>-win64.zip, which holds linkloom.exe,
# libplist-2.0.dll beside it (which reads .webloc files), README.txt,
# LICENSE.txt and LICENSE-libplist.txt, and linkloom-<version>-win64.msi, the
# installer that wixl builds from linkloom.wxs.in (packaging/windows/make-msi).
# The version is the project's. Included by the top-level CMakeLists.txt for
# the Windows build; check-package, the test of both, runs under Wine with
# the other Windows tests.

set(LINKLOOM_WINDOWS_PACKAGING ${CMAKE_SOURCE_DIR}/packaging/windows)
set(LINKLOOM_WINDOWS_PACKAGE_NAME linkloom-${PROJECT_VERSION}-win64)
set(LINKLOOM_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/${LINKLOOM_WINDOWS_PACKAGE_NAME}.zip)
set(LINKLOOM_WINDOWS_MSI ${CMAKE_BINARY_DIR}/${LINKLOOM_WINDOWS_PACKAGE_NAME}.msi)
# The files of both, and the installer's source beside them: wixl finds the
# files it installs by their paths relative to that source.
set(LINKLOOM_WINDOWS_STAGE ${CMAKE_BINARY_DIR}/windows-package)
set(LINKLOOM_WINDOWS_FILES linkloom.exe libplist-2.0.dll README.txt LICENSE.txt
    LICENSE-libplist.txt)
list(TRANSFORM LINKLOOM_WINDOWS_FILES PREPEND ${LINKLOOM_WINDOWS_STAGE}/
     OUTPUT_VARIABLE linkloom_windows_staged)

configure_file(${LINKLOOM_WINDOWS_PACKAGING}/linkloom.wxs.in ${LINKLOOM_WINDOWS_STAGE}/linkloom.wxs
               @ONLY)

# The README and the licences as text files with Windows' line ends:
# Linkloom's, and libplist's as scripts/windows-libplist wrote it (what the
# DLL is, where its source came from, and the LGPL's text).
set(linkloom_windows_text ${LINKLOOM_WINDOWS_PACKAGING}/windows_text.cmake)
add_custom_command(OUTPUT ${LINKLOOM_WINDOWS_STAGE}/README.txt ${LINKLOOM_WINDOWS_STAGE}/LICENSE.txt
                          ${LINKLOOM_WINDOWS_STAGE}/LICENSE-libplist.txt
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/README.md
          -DOUTPUT=${LINKLOOM_WINDOWS_STAGE}/README.txt -P ${linkloom_windows_text}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/LICENSE
          -DOUTPUT=${LINKLOOM_WINDOWS_STAGE}/LICENSE.txt -P ${linkloom_windows_text}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${LINKLOOM_WINDOWS_LIBPLIST}/LICENSE-libplist
          -DOUTPUT=${LINKLOOM_WINDOWS_STAGE}/LICENSE-libplist.txt -P ${linkloom_windows_text}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
          ${LINKLOOM_WINDOWS_LIBPLIST}/LICENSE-libplist ${linkloom_windows_text}
  COMMENT "Writing README.txt, LICENSE.txt and LICENSE-libplist.txt for Windows" VERBATIM)
# The program and libplist's DLL without their debugging information, which
# is most of the built files' size and of no use to those who download them.
add_custom_command(OUTPUT ${LINKLOOM_WINDOWS_STAGE}/linkloom.exe
  COMMAND ${CMAKE_STRIP} -o ${LINKLOOM_WINDOWS_STAGE}/linkloom.exe $<TARGET_FILE:linkloom>
  DEPENDS linkloom
  COMMENT "Writing linkloom.exe without its debugging information" VERBATIM)
add_custom_command(OUTPUT ${LINKLOOM_WINDOWS_STAGE}/libplist-2.0.dll
  COMMAND ${CMAKE_STRIP} -o ${LINKLOOM_WINDOWS_STAGE}/libplist-2.0.dll
          ${LINKLOOM_WINDOWS_LIBPLIST}/bin/libplist-2.0.dll
  DEPENDS ${LINKLOOM_WINDOWS_LIBPLIST}/bin/libplist-2.0.dll
  COMMENT "Writing libplist-2.0.dll without its debugging information" VERBATIM)

add_custom_command(OUTPUT ${LINKLOOM_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${LINKLOOM_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${LINKLOOM_WINDOWS_STAGE}
          ${CMAKE_COMMAND} -E tar cf ${LINKLOOM_WINDOWS_ZIP} --format=zip ${LINKLOOM_WINDOWS_FILES}
  DEPENDS ${linkloom_windows_staged}
  COMMENT "Packing ${LINKLOOM_WINDOWS_PACKAGE_NAME}.zip" VERBATIM)
add_custom_command(OUTPUT ${LINKLOOM_WINDOWS_MSI}
  COMMAND ${LINKLOOM_WINDOWS_PACKAGING}/make-msi ${LINKLOOM_WINDOWS_STAGE}/linkloom.wxs
          ${LINKLOOM_WINDOWS_MSI}
  DEPENDS ${linkloom_windows_staged} ${LINKLOOM_WINDOWS_STAGE}/linkloom.wxs
          ${LINKLOOM_WINDOWS_PACKAGING}/make-msi
  COMMENT "Building the installer ${LINKLOOM_WINDOWS_PACKAGE_NAME}.msi" VERBATIM)
add_custom_target(windows_package DEPENDS ${LINKLOOM_WINDOWS_ZIP} ${LINKLOOM_WINDOWS_MSI})

# The test of both: it builds them (so that it needs no other test or target
# first), reads the zip's listing, and installs, upgrades and removes the
# .msi under Wine, in the Windows tests' prefix.
enable_testing()
add_test(NAME WindowsPackage
  COMMAND ${LINKLOOM_WINDOWS_PACKAGING}/check-package ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          ${LINKLOOM_WINDOWS_ZIP} ${LINKLOOM_WINDOWS_MSI})
set_tests_properties(WindowsPackage PROPERTIES LABELS package)
