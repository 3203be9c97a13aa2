# Signing the programs as they are linked. A build given a certificate and its key (the
# release does it: scripts/build-release.sh) signs each program named here right after its
# link, before anything else reads it: the daemon digest that the eye-care program embeds is
# then that of the signed daemon. Nothing secret belongs in the repository: these name files.
set(ORVANE_SIGN_CERT "" CACHE FILEPATH
  "Signing certificate (PEM) for the programs; empty: they stay unsigned")
set(ORVANE_SIGN_KEY "" CACHE FILEPATH "Private key (PEM) of the signing certificate")
set(ORVANE_SIGN_PASS_FILE "" CACHE FILEPATH
  "File holding the pass phrase of an encrypted signing key (optional)")

if((ORVANE_SIGN_CERT STREQUAL "" AND NOT ORVANE_SIGN_KEY STREQUAL "") OR
   (ORVANE_SIGN_KEY STREQUAL "" AND NOT ORVANE_SIGN_CERT STREQUAL ""))
  message(FATAL_ERROR "Signing needs both ORVANE_SIGN_CERT and ORVANE_SIGN_KEY.")
endif()
foreach(file IN ITEMS ORVANE_SIGN_CERT ORVANE_SIGN_KEY ORVANE_SIGN_PASS_FILE)
  if(NOT ${file} STREQUAL "" AND NOT EXISTS "${${file}}")
    message(FATAL_ERROR "${file}: no such file: ${${file}}")
  endif()
endforeach()

# orvane_sign_after_link(TARGET): signs TARGET's file as the last step of its link, when the
# build signs at all.
function(orvane_sign_after_link target)
  if(ORVANE_SIGN_CERT STREQUAL "")
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/sign-file.sh $<TARGET_FILE:${target}>
            ${ORVANE_SIGN_CERT} ${ORVANE_SIGN_KEY} ${ORVANE_SIGN_PASS_FILE}
    COMMENT "Signing ${target}"
    VERBATIM)
endfunction()
