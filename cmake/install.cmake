# install.cmake -- what `cmake --install` lays out, by Debian's conventions for
# games: the program, its data tree, the desktop entry, icons, metainfo, man page.
set(PINECREST_APP_ID org.example.Pinecrest)

install(TARGETS pinecrest RUNTIME DESTINATION ${PINECREST_INSTALL_BINDIR})
foreach(part gfx snd bgm lvl)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/${part} DESTINATION ${PINECREST_INSTALL_DATADIR})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/dist/pinecrest.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${PINECREST_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/pinecrest.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The icons are drawn by the data generator into icons/hicolor/<size>/apps.
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
