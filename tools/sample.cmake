# Builds the sample catalogue into a staging tree (STEP=stage), makes a copy
# of it whose root has the topics of the machine's documents on drive M:, and
# builds the build machine's documents catalogue in DEST/machine, where lor19
# beside it finds it (STEP=machine), and places that copy beside lor19
# (STEP=place).
#
# Placing never overwrites a catalogue that a user has changed: a file is
# copied only where it is absent, or identical to the one last placed (its
# checksum is in DEST/.lor-sample.sha256), or identical to the new one. When
# lor.ini itself was changed nothing is copied at all; a changed page or topic
# database is kept while the rest is refreshed. The copies of the machine's
# topics that earlier builds placed (manuals, pkgdocs) are removed.
cmake_minimum_required(VERSION 3.20)

set(catalog ${STAGE}/catalog)
if(STEP STREQUAL "machine")
  file(REMOVE_RECURSE ${FULL})
  file(COPY ${STAGE}/ DESTINATION ${FULL})
  execute_process(COMMAND ${LORCAT} machine --topics ${FULL} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lorcat could not add the machine's topics to the sample")
  endif()
  execute_process(COMMAND ${LORCAT} machine --quiet ${DEST}/machine
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(STRIP "${err}" err)
    message(STATUS "The build tree has no catalogue of the machine's documents: ${err}")
  endif()
  return()
endif()

if(STEP STREQUAL "stage")
  file(REMOVE_RECURSE ${STAGE})
  file(MAKE_DIRECTORY ${STAGE})
  execute_process(COMMAND ${LORCAT} build ${SOURCE}/catalogue.txt ${STAGE}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lorcat could not build the sample catalogue")
  endif()
  file(GLOB pages ${SOURCE}/pages/*.txt)
  file(COPY ${pages} DESTINATION ${catalog}/pages)
  file(COPY ${SOURCE}/today DESTINATION ${catalog})
  if(ZIP)
    # -X and -j: no extra file attributes and no directory names, so the
    # archive holds exactly the member that the entry names.
    execute_process(COMMAND ${ZIP} -q -X -j ${catalog}/pages/extras.zip
                            ${SOURCE}/archive/history.txt
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "zip could not make the sample archive")
    endif()
  endif()
  return()
endif()

if(NOT STEP STREQUAL "place")
  message(FATAL_ERROR "sample.cmake: STEP is stage, machine or place")
endif()
set(STAGE ${FULL})

set(stampFile ${DEST}/.lor-sample.sha256)
set(stamped "")
if(EXISTS ${stampFile})
  file(STRINGS ${stampFile} stamped)
endif()
# The checksum last placed for a file, or empty.
function(stamp_of rel out)
  set(hash "")
  foreach(line IN LISTS stamped)
    if(line MATCHES "^([0-9a-f]+)  (.*)$" AND CMAKE_MATCH_2 STREQUAL rel)
      set(hash ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} "${hash}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
set(keep "")
set(newStamp "")
foreach(rel IN LISTS files)
  file(SHA256 ${STAGE}/${rel} fresh)
  stamp_of(${rel} last)
  set(ours TRUE)
  if(EXISTS ${DEST}/${rel})
    file(SHA256 ${DEST}/${rel} present)
    if(NOT present STREQUAL last AND NOT present STREQUAL fresh)
      set(ours FALSE)
    endif()
  endif()
  if(ours)
    string(APPEND newStamp "${fresh}  ${rel}\n")
  else()
    list(APPEND keep ${rel})
    string(APPEND newStamp "${last}  ${rel}\n")
  endif()
endforeach()

if("lor.ini" IN_LIST keep)
  message(STATUS "Keeping the changed catalogue beside lor19 (${DEST}/lor.ini); "
                 "the fresh sample is in ${STAGE}")
  return()
endif()
foreach(rel IN LISTS files)
  if(NOT rel IN_LIST keep)
    get_filename_component(dir ${DEST}/${rel} DIRECTORY)
    file(COPY ${STAGE}/${rel} DESTINATION ${dir})
  endif()
endforeach()
# The copies of the machine's topics that earlier builds placed here.
if(EXISTS ${DEST}/.lor-sample-machine)
  file(REMOVE_RECURSE ${DEST}/manuals ${DEST}/pkgdocs ${DEST}/.lor-sample-machine)
endif()
if(keep)
  string(REPLACE ";" ", " kept "${keep}")
  message(STATUS "Sample catalogue placed; kept your changed ${kept}")
endif()
file(WRITE ${stampFile} "${newStamp}")
