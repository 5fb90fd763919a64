# Installs the build in BUILD under a prefix and a DESTDIR in WORK, and checks
# that the systemd user unit starts the program installed under that prefix.
file(REMOVE_RECURSE ${WORK})
set(prefix "${WORK}/prefix")
set(destdir "${WORK}/destdir")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${destdir}
          ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()
set(unit "${destdir}${prefix}/share/systemd/user/linkloom-watch.service")
if(NOT EXISTS "${unit}")
  message(FATAL_ERROR "no unit at ${unit}:\n${output}")
endif()
if(NOT EXISTS "${destdir}${prefix}/bin/linkloom")
  message(FATAL_ERROR "no program at ${destdir}${prefix}/bin/linkloom")
endif()
file(READ "${unit}" text)
foreach(line "ExecStart=${prefix}/bin/linkloom watch\n" "ExecReload=/bin/kill -HUP $MAINPID\n"
             "Restart=on-failure\n"
             "WantedBy=default.target\n" "[Unit]\nDescription=")
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the unit lacks \"${line}\":\n${text}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
