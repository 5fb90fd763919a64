# The resources of the Windows executables, compiled by windres (the
# toolchain's CMAKE_RC_COMPILER) from src/winres/linkloom.rc.in: the
# application manifest (RT_MANIFEST 1: common controls 6, per-monitor DPI
# awareness, asInvoker), the program's icon (icon group 1) and the version
# information (VERSIONINFO), all with the project's version. Included by the
# top-level CMakeLists.txt for the Windows build;
# linkloom_windows_resources(target) puts them in an executable.

enable_language(RC)

# The numbers of the version as Windows writes them: four of them, the
# missing ones 0.
set(linkloom_version_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
foreach(part IN ITEMS PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND linkloom_version_parts 0)
  else()
    list(APPEND linkloom_version_parts ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN linkloom_version_parts "." LINKLOOM_VERSION_QUAD)
list(JOIN linkloom_version_parts "," LINKLOOM_VERSION_COMMAS)

set(linkloom_winres_source ${CMAKE_SOURCE_DIR}/src/winres)
set(linkloom_winres_build ${CMAKE_BINARY_DIR}/winres)
set(LINKLOOM_RC_MANIFEST ${linkloom_winres_build}/linkloom.manifest)
set(LINKLOOM_RC_ICON ${linkloom_winres_build}/linkloom.ico)
configure_file(${linkloom_winres_source}/linkloom.manifest.in ${LINKLOOM_RC_MANIFEST} @ONLY)
configure_file(${linkloom_winres_source}/linkloom.rc.in ${linkloom_winres_build}/linkloom.rc @ONLY)

# The icon, packed by icotool from the PNGs of the Linux icon theme: the
# small sizes as bitmaps, which every version of Windows draws, and the
# 256-pixel one as PNG ("-r"), as Windows stores icons of that size.
find_program(LINKLOOM_ICOTOOL icotool REQUIRED)
set(linkloom_icon_bitmaps "")
foreach(size IN ITEMS 16 32 48 64)
  list(APPEND linkloom_icon_bitmaps
       ${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/linkloom.png)
endforeach()
set(linkloom_icon_png ${CMAKE_SOURCE_DIR}/data/icons/hicolor/256x256/apps/linkloom.png)
add_custom_command(OUTPUT ${LINKLOOM_RC_ICON}
  COMMAND ${LINKLOOM_ICOTOOL} -c -o ${LINKLOOM_RC_ICON} ${linkloom_icon_bitmaps}
          -r ${linkloom_icon_png}
  DEPENDS ${linkloom_icon_bitmaps} ${linkloom_icon_png}
  COMMENT "Packing the program's icon, linkloom.ico" VERBATIM)

# The compiled resources, once, for every executable that takes them. windres
# tells the build nothing of the files the script names, hence
# OBJECT_DEPENDS.
add_library(linkloom_windows_resources OBJECT ${linkloom_winres_build}/linkloom.rc
            ${LINKLOOM_RC_ICON})
set_source_files_properties(${linkloom_winres_build}/linkloom.rc PROPERTIES
  OBJECT_DEPENDS "${LINKLOOM_RC_MANIFEST};${LINKLOOM_RC_ICON}")

# Puts the manifest, the icon and the version information in the executable
# `target`: linkloom.exe, and the test programs of its window, which then
# run with the same common controls and DPI awareness.
function(linkloom_windows_resources target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:linkloom_windows_resources>)
  add_dependencies(${target} linkloom_windows_resources)
endfunction()
