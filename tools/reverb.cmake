# The viewer's sound, synthesised at build time beside the program.
set(REVERB_WAV ${CMAKE_BINARY_DIR}/bin/reverb.wav)
add_custom_command(OUTPUT ${REVERB_WAV}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/make_reverb.py ${REVERB_WAV}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_reverb.py
  COMMENT "Synthesising reverb.wav"
  VERBATIM)
add_custom_target(reverb_wav ALL DEPENDS ${REVERB_WAV})
