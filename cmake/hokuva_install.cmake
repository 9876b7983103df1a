# What `cmake --install` and `cpack -G DEB` put on a system: the programs,
# the sound, man pages, the desktop entry with its icons and metainfo, bash
# completion and the licence. Included last, once every program target exists.
set(HOKUVA_DATA_DIR ${CMAKE_INSTALL_FULL_DATADIR}/hokuva)
set(HOKUVA_GENERATED ${CMAKE_BINARY_DIR}/data)
set(HOKUVA_SOURCE_DATA ${CMAKE_SOURCE_DIR}/data)

set(HOKUVA_PROGRAMS hokuva hokuva-show)
if(TARGET hokuva-render)
  list(APPEND HOKUVA_PROGRAMS hokuva-render)
endif()
install(TARGETS ${HOKUVA_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The beat tracker's module, where the programs look for it: ../lib/hokuva from bin/.
install(TARGETS hokuva_qm LIBRARY DESTINATION lib/hokuva)
install(FILES ${CMAKE_BINARY_DIR}/bin/reverb.wav DESTINATION ${CMAKE_INSTALL_DATADIR}/hokuva)

# Man pages: the sources name the version and the installed data folder.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(HOKUVA_MAN_PAGES hokuva.6 hokuva-show.1 hokuva-script.5)
if(TARGET hokuva-render)
  list(APPEND HOKUVA_MAN_PAGES hokuva-render.1)
endif()
set(HOKUVA_MAN_OUTPUTS)
foreach(page IN LISTS HOKUVA_MAN_PAGES)
  configure_file(${HOKUVA_SOURCE_DATA}/man/${page}.in ${HOKUVA_GENERATED}/man/${page} @ONLY)
  string(REGEX REPLACE ".*\\." "" section ${page})
  # -n leaves out the time stamp, so the same page gives the same bytes.
  add_custom_command(OUTPUT ${HOKUVA_GENERATED}/man/${page}.gz
    COMMAND ${GZIP_PROGRAM} -9nf -k ${HOKUVA_GENERATED}/man/${page}
    DEPENDS ${HOKUVA_GENERATED}/man/${page}
    VERBATIM)
  list(APPEND HOKUVA_MAN_OUTPUTS ${HOKUVA_GENERATED}/man/${page}.gz)
  install(FILES ${HOKUVA_GENERATED}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${HOKUVA_MAN_OUTPUTS})

# Icons: a burst drawn at each hicolor size.
set(HOKUVA_ICON_OUTPUTS)
foreach(size 16 24 32 48 64 128 256)
  set(icon ${HOKUVA_GENERATED}/icons/${size}x${size}/hokuva.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HOKUVA_GENERATED}/icons/${size}x${size}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_icon.py ${size} ${icon}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icon.py
    VERBATIM)
  list(APPEND HOKUVA_ICON_OUTPUTS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${HOKUVA_ICON_OUTPUTS})

install(FILES ${HOKUVA_SOURCE_DATA}/org.hokuva.hokuva.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(HOKUVA_RENDER_BINARY "")
if(TARGET hokuva-render)
  set(HOKUVA_RENDER_BINARY "    <binary>hokuva-render</binary>\n")
endif()
configure_file(${HOKUVA_SOURCE_DATA}/org.hokuva.hokuva.metainfo.xml.in ${HOKUVA_GENERATED}/org.hokuva.hokuva.metainfo.xml
  @ONLY)
install(FILES ${HOKUVA_GENERATED}/org.hokuva.hokuva.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(HOKUVA_COMPLETIONS ${HOKUVA_SOURCE_DATA}/completion/hokuva ${HOKUVA_SOURCE_DATA}/completion/hokuva-show)
if(TARGET hokuva-render)
  list(APPEND HOKUVA_COMPLETIONS ${HOKUVA_SOURCE_DATA}/completion/hokuva-render)
endif()
install(FILES ${HOKUVA_COMPLETIONS} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The licence as a Debian copyright file: the text indented by one space,
# an empty line written as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE HOKUVA_LICENSE)
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" HOKUVA_LICENSE_TEXT "${HOKUVA_LICENSE}")
string(STRIP "${HOKUVA_LICENSE_TEXT}" HOKUVA_LICENSE_TEXT)
string(REPLACE "\n" "\n " HOKUVA_LICENSE_TEXT " ${HOKUVA_LICENSE_TEXT}")
string(REPLACE "\n \n" "\n .\n" HOKUVA_LICENSE_TEXT "${HOKUVA_LICENSE_TEXT}")
file(WRITE ${HOKUVA_GENERATED}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: hokuva\n"
  "Comment: The programs link aubio, which is licensed under the GNU GPL, version 3\n"
  " or later, so this binary package as a whole is distributed under GPL-3+.\n"
  " hokuva's own source files stay under the Expat (MIT) licence below.\n\n"
  "Files: *\n"
  "Copyright: 2026 the hokuva developers\n"
  "License: Expat\n"
  "${HOKUVA_LICENSE_TEXT}\n\n"
  "License: GPL-3+\n"
  " The binary package, as a work that links aubio, is distributed under the GNU\n"
  " General Public License, version 3 or (at your option) any later version.\n"
  " .\n"
  " On Debian systems the full text is in /usr/share/common-licenses/GPL-3.\n")
install(FILES ${HOKUVA_GENERATED}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB: the same files under /usr, depending on the runtime
# libraries dpkg-shlibdeps finds in the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hokuva)
set(CPACK_PACKAGE_VENDOR "the hokuva developers")
set(CPACK_PACKAGE_CONTACT "the hokuva developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time 3D fireworks display viewer")
set(CPACK_PACKAGE_DESCRIPTION "Shells rise, burst into stars, and the stars fall under gravity and drag
while their colours follow colour ramps; every launch and burst is heard.
hokuva plays its built-in show or show files of your own; hokuva-show
writes and checks show files.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The OpenGL driver is loaded at run time, so no library names it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
