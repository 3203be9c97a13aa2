# Signing the programs as they are linked. A build given a certificate and its key (the
# release does it: scripts/build-release.sh) signs each program named here right after its
# link, before anything else reads it: the daemon digest that the eye-care program embeds is
# then that of the signed daemon. Nothing secret belongs in the repository: these name files.
#
# A signature without a timestamp is judged by today's date, and stops being valid on
# Windows the day its certificate expires. So a build that signs must also timestamp, from
# an RFC 3161 time-stamping server or a time-stamping certificate of one's own, unless it is
# marked a test build.
set(ORVANE_SIGN_CERT "" CACHE FILEPATH
  "Signing certificate (PEM) for the programs; empty: they stay unsigned")
set(ORVANE_SIGN_KEY "" CACHE FILEPATH "Private key (PEM) of the signing certificate")
set(ORVANE_SIGN_PASS_FILE "" CACHE FILEPATH
  "File holding the pass phrase of an encrypted signing key (optional)")
set(ORVANE_SIGN_TIMESTAMP_URL "" CACHE STRING
  "RFC 3161 time-stamping server that stamps each signature (http://...)")
set(ORVANE_SIGN_TSA_CERT "" CACHE FILEPATH
  "Instead of a server: a time-stamping certificate (PEM) to stamp with offline")
set(ORVANE_SIGN_TSA_KEY "" CACHE FILEPATH "Private key (PEM) of the time-stamping certificate")
option(ORVANE_SIGN_TEST_BUILD "A signed test build, which may go without a timestamp" OFF)

function(orvane_check_signing_pair first second)
  if((${first} STREQUAL "" AND NOT ${second} STREQUAL "") OR
     (${second} STREQUAL "" AND NOT ${first} STREQUAL ""))
    message(FATAL_ERROR "Signing needs both ${first} and ${second}.")
  endif()
endfunction()
orvane_check_signing_pair(ORVANE_SIGN_CERT ORVANE_SIGN_KEY)
orvane_check_signing_pair(ORVANE_SIGN_TSA_CERT ORVANE_SIGN_TSA_KEY)
foreach(file IN ITEMS ORVANE_SIGN_CERT ORVANE_SIGN_KEY ORVANE_SIGN_PASS_FILE
                      ORVANE_SIGN_TSA_CERT ORVANE_SIGN_TSA_KEY)
  if(NOT ${file} STREQUAL "" AND NOT EXISTS "${${file}}")
    message(FATAL_ERROR "${file}: no such file: ${${file}}")
  endif()
endforeach()
if(NOT ORVANE_SIGN_CERT STREQUAL "" AND ORVANE_SIGN_TIMESTAMP_URL STREQUAL "" AND
   ORVANE_SIGN_TSA_CERT STREQUAL "" AND NOT ORVANE_SIGN_TEST_BUILD)
  message(FATAL_ERROR "A signed release needs a timestamp, or Windows stops accepting its "
    "signatures when the certificate expires: set ORVANE_SIGN_TIMESTAMP_URL to an RFC 3161 "
    "time-stamping server (or ORVANE_SIGN_TSA_CERT and ORVANE_SIGN_TSA_KEY), or mark a test "
    "build with ORVANE_SIGN_TEST_BUILD=ON.")
endif()

# orvane_sign_after_link(TARGET): signs TARGET's file as the last step of its link, when the
# build signs at all, with the build's timestamp settings.
function(orvane_sign_after_link target)
  if(ORVANE_SIGN_CERT STREQUAL "")
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env ORVANE_SIGN_TIMESTAMP_URL=${ORVANE_SIGN_TIMESTAMP_URL}
            ORVANE_SIGN_TSA_CERT=${ORVANE_SIGN_TSA_CERT} ORVANE_SIGN_TSA_KEY=${ORVANE_SIGN_TSA_KEY}
            bash ${CMAKE_SOURCE_DIR}/scripts/sign-file.sh $<TARGET_FILE:${target}>
            ${ORVANE_SIGN_CERT} ${ORVANE_SIGN_KEY} ${ORVANE_SIGN_PASS_FILE}
    COMMENT "Signing ${target}"
    VERBATIM)
endfunction()
