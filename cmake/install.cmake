# install.cmake -- what `cmake --install` lays out, by Debian's conventions for
# games: the program, its data tree, the desktop entry, icons, metainfo, man page
# and the README's "How to play" as the player's README.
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

# The player's README: the "How to play" part of the repository's README.md,
# up to the next part of the same level.
file(READ ${CMAKE_SOURCE_DIR}/README.md readme_text)
string(FIND "${readme_text}" "\n## How to play\n" how_to_play_at)
if(how_to_play_at EQUAL -1)
  message(FATAL_ERROR "README.md has no \"## How to play\" part for the installed README")
endif()
math(EXPR how_to_play_at "${how_to_play_at} + 1")
string(SUBSTRING "${readme_text}" ${how_to_play_at} -1 how_to_play)
string(REGEX REPLACE "\n## .*" "\n" how_to_play "${how_to_play}")
string(REGEX REPLACE "^## " "# Pinecrest: " how_to_play "${how_to_play}")
file(WRITE ${CMAKE_BINARY_DIR}/README.tmp "${how_to_play}")
configure_file(${CMAKE_BINARY_DIR}/README.tmp ${CMAKE_BINARY_DIR}/README COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
install(FILES ${CMAKE_BINARY_DIR}/README DESTINATION ${CMAKE_INSTALL_DOCDIR})
