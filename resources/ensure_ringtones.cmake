# Runs the ringtone generator when one of its outputs is missing; the committed MP3s
# otherwise stay as they are, so a build needs none of the audio tools.
#   cmake -DRINGTONE_DIR=... -P ensure_ringtones.cmake
foreach(name bell voice piano1 piano2)
  if(NOT EXISTS "${RINGTONE_DIR}/${name}.mp3")
    message(STATUS "Making the built-in ringtones in ${RINGTONE_DIR}")
    execute_process(COMMAND bash "${RINGTONE_DIR}/make_ringtones.sh" "${RINGTONE_DIR}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "make_ringtones.sh failed (${result})")
    endif()
    break()
  endif()
endforeach()
