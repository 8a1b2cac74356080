# buildtime.cmake -- the date and time the splash prints as the build's, as
# "Dec 15 2026 22:00:00" (the compiler's __DATE__ __TIME__ layout), taken
# from SOURCE_DATE_EPOCH so that two builds of one source give the same
# program. debian/rules sets it from debian/changelog; a plain build takes
# the last commit's time, or the changelog's when there is no git history.
set(PINECREST_CHANGELOG ${CMAKE_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PINECREST_CHANGELOG})

set(pinecrest_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT pinecrest_epoch MATCHES "^[0-9]+$")
  set(pinecrest_epoch "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE pinecrest_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0 OR NOT pinecrest_epoch MATCHES "^[0-9]+$")
      set(pinecrest_epoch "")
    endif()
  endif()
endif()
if(pinecrest_epoch STREQUAL "")
  # The trailer line of the newest entry: " -- name <mail>  Tue, 15 Dec 2026 22:00:00 +0000".
  file(STRINGS ${PINECREST_CHANGELOG} trailers REGEX "^ -- .*  ")
  list(GET trailers 0 trailer)
  string(REGEX REPLACE "^ -- .*  " "" changelog_date "${trailer}")
  execute_process(COMMAND date -u -d "${changelog_date}" +%s
                  OUTPUT_VARIABLE pinecrest_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE date_status ERROR_QUIET)
  if(NOT date_status EQUAL 0 OR NOT pinecrest_epoch MATCHES "^[0-9]+$")
    message(WARNING "Cannot read the date of ${PINECREST_CHANGELOG}; the build line shows the epoch")
    set(pinecrest_epoch 0)
  endif()
endif()

# string(TIMESTAMP) reads SOURCE_DATE_EPOCH in place of the clock.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${pinecrest_epoch})
string(TIMESTAMP month "%b" UTC)
string(TIMESTAMP day "%d" UTC)
string(TIMESTAMP year_and_time "%Y %H:%M:%S" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
# __DATE__ pads the day with a space, not a zero: "Dec  5 2026".
string(REGEX REPLACE "^0" " " day "${day}")
set(PINECREST_BUILD_TIME "${month} ${day} ${year_and_time}")
message(STATUS "Build time shown by the splash: ${PINECREST_BUILD_TIME} (epoch ${pinecrest_epoch})")
