# make install: everything Lor needs in PREFIX/lib/lor (drive C:), the
# commands lor and lorcat linked into PREFIX/bin, the manual page, the
# sample catalogue only where no catalogue is installed yet, and, as root on
# the machine itself (no DESTDIR), the machine's documents catalogue in
# /var/cache/lor (lorcat machine; lor keeps it current from then on).
install(TARGETS lor19 lor lorcat RUNTIME DESTINATION lib/lor)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/read ${CMAKE_SOURCE_DIR}/tools/edit
        DESTINATION lib/lor)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/lorexp.bat DESTINATION lib/lor OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/docs/lor.1 ${CMAKE_SOURCE_DIR}/docs/lorcat.1
        DESTINATION share/man/man1)

install(CODE "set(LOR_SAMPLE_STAGE \"${LOR_SAMPLE_FULL}\")")
install(CODE [[
  set(lib "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/lor")
  set(bin "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
  file(MAKE_DIRECTORY "${bin}")
  foreach(program lor lorcat)
    file(REMOVE "${bin}/${program}")
    file(CREATE_LINK "../lib/lor/${program}" "${bin}/${program}" SYMBOLIC)
    message(STATUS "Installing: ${bin}/${program} -> ../lib/lor/${program}")
  endforeach()

  # lor.ini names the catalogue a user has: never replaced.
  if(EXISTS "${lib}/lor.ini")
    message(STATUS "Keeping the catalogue in ${lib} (lor.ini exists)")
  elseif(NOT EXISTS "${LOR_SAMPLE_STAGE}/lor.ini")
    message(WARNING "The sample catalogue has not been built: nothing installed for it")
  else()
    message(STATUS "Installing the sample catalogue into ${lib}")
    file(COPY "${LOR_SAMPLE_STAGE}/" DESTINATION "${lib}")
  endif()

  if("$ENV{DESTDIR}" STREQUAL "")
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(uid STREQUAL "0")
      message(STATUS "Building the machine's documents catalogue (lorcat machine)")
      execute_process(COMMAND "${lib}/lorcat" machine --quiet --if-stale RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(WARNING "lorcat machine failed; lor builds the catalogue at its first start")
      endif()
    endif()
  endif()
]])
