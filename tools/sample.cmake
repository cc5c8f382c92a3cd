# Builds the sample catalogue into a staging tree (STEP=stage), makes a copy
# of it with the build machine's manual pages and package documents
# (STEP=machine), and places that copy beside lor19 (STEP=place).
#
# Placing never overwrites a catalogue that a user has changed: a file is
# copied only where it is absent, or identical to the one last placed (its
# checksum is in DEST/.lor-sample.sha256), or identical to the new one. When
# lor.ini itself was changed nothing is copied at all; a changed page or topic
# database is kept while the rest is refreshed. The directories of the
# machine's topics are lorcat's (a rerun of lorcat replaces them whole): they
# are copied whole, and only when the stage made new ones.
cmake_minimum_required(VERSION 3.20)

set(catalog ${STAGE}/catalog)
set(machineDirs manuals pkgdocs)
set(machineStamp ${FULL}.stamp)

if(STEP STREQUAL "machine")
  file(REMOVE_RECURSE ${FULL})
  file(COPY ${STAGE}/ DESTINATION ${FULL})
  foreach(what man docs)
    execute_process(COMMAND ${LORCAT} ${what} --quiet ${FULL}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      string(STRIP "${err}" err)
      message(STATUS "The sample has no topic from lorcat ${what}: ${err}")
    endif()
  endforeach()
  # A new stamp for every new set of machine topics, read by the place step.
  string(TIMESTAMP now "%Y%m%d%H%M%S")
  string(RANDOM LENGTH 8 salt)
  file(WRITE ${machineStamp} "${now}-${salt}\n")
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
foreach(dir IN LISTS machineDirs)
  list(FILTER files EXCLUDE REGEX "^${dir}/")
endforeach()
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
# The machine's topics, whole, when the stage made new ones since the last place.
set(placedMachine "")
if(EXISTS ${DEST}/.lor-sample-machine)
  file(READ ${DEST}/.lor-sample-machine placedMachine)
endif()
file(READ ${machineStamp} freshMachine)
if(NOT placedMachine STREQUAL freshMachine)
  foreach(dir IN LISTS machineDirs)
    if(IS_DIRECTORY ${STAGE}/${dir})
      file(REMOVE_RECURSE ${DEST}/${dir})
      file(COPY ${STAGE}/${dir} DESTINATION ${DEST})
    endif()
  endforeach()
  file(WRITE ${DEST}/.lor-sample-machine "${freshMachine}")
endif()
if(keep)
  string(REPLACE ";" ", " kept "${keep}")
  message(STATUS "Sample catalogue placed; kept your changed ${kept}")
endif()
file(WRITE ${stampFile} "${newStamp}")
