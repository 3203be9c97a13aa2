# The check of a trusted-signer list (ORVANE_TRUSTED_SIGNERS, viridel/build_settings.cmake).
include_guard(GLOBAL)

# orvane_check_trusted_signers(OUT LIST): stops the configure unless every entry of LIST
# (separated by semicolons, commas or blanks) is 64 hexadecimal digits. A mistyped entry
# would otherwise match no certificate and quietly turn the statistics off. OUT gets the
# entries separated by commas, as the program reads them.
function(orvane_check_trusted_signers out list)
  string(REGEX REPLACE "[;, \t\r\n]+" ";" entries "${list}")
  set(checked "")
  foreach(entry IN LISTS entries)
    if(entry STREQUAL "")
      continue()
    endif()
    if(NOT entry MATCHES "^[0-9A-Fa-f]+$")
      message(FATAL_ERROR "ORVANE_TRUSTED_SIGNERS: \"${entry}\" is not a SHA-256 "
        "fingerprint: it must be 64 hexadecimal digits (0-9, a-f), as\n"
        "  openssl x509 -in signer.pem -outform DER | sha256sum\nprints them.")
    endif()
    string(LENGTH "${entry}" length)
    if(NOT length EQUAL 64)
      message(FATAL_ERROR "ORVANE_TRUSTED_SIGNERS: \"${entry}\" has ${length} hexadecimal "
        "digits; a SHA-256 fingerprint has 64.")
    endif()
    list(APPEND checked "${entry}")
  endforeach()
  list(JOIN checked "," joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()
