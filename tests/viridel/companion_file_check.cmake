# The companion-file check's test and its fixtures: a tiny program and library built
# unsigned, and a copy of the program signed at build time with a throw-away self-signed
# certificate. Keys and certificates are made fresh in the build tree and never leave it.
# The test finds the fixture files in ORVANE_TEST_BIN_DIR; the two signers' fingerprints and
# the unsigned program's digest reach it through a generated header.
set(companion_sample_source ${CMAKE_SOURCE_DIR}/tests/fixtures/companion_sample.c)
add_executable(companion_sample ${companion_sample_source})
add_library(companion_sample_lib SHARED ${companion_sample_source})
set_target_properties(companion_sample companion_sample_lib PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${ORVANE_TEST_BIN_DIR} PREFIX "")

set(companion_signing ${CMAKE_CURRENT_BINARY_DIR}/companion_signing)
set(companion_signed_exe ${ORVANE_TEST_BIN_DIR}/companion_sample_signed.exe)
set(companion_header ${CMAKE_CURRENT_BINARY_DIR}/generated/companion_fixture.h)

# Two signers: "a" signs the fixture; "b" signs nothing and stands for somebody else. Each
# fingerprint is the SHA-256 of the certificate's DER encoding, as sha256sum prints it.
foreach(signer a b)
  add_custom_command(
    OUTPUT ${companion_signing}/${signer}.pem ${companion_signing}/${signer}.key
           ${companion_signing}/${signer}.sha256
    COMMAND ${CMAKE_COMMAND} -E make_directory ${companion_signing}
    COMMAND openssl req -x509 -newkey rsa:2048 -nodes -days 3
            -subj "/CN=Companion test signer ${signer}"
            -keyout ${companion_signing}/${signer}.key -out ${companion_signing}/${signer}.pem
    COMMAND sh -c [[openssl x509 -in "$1" -outform DER | sha256sum > "$2"]] sh
            ${companion_signing}/${signer}.pem ${companion_signing}/${signer}.sha256
    COMMENT "Making the throw-away signing certificate ${signer}"
    VERBATIM)
endforeach()

add_custom_command(
  OUTPUT ${companion_signed_exe}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${companion_signed_exe}
  COMMAND osslsigncode sign -certs ${companion_signing}/a.pem -key ${companion_signing}/a.key
          -in $<TARGET_FILE:companion_sample> -out ${companion_signed_exe}
  DEPENDS companion_sample ${companion_signing}/a.pem ${companion_signing}/a.key
  COMMENT "Signing a copy of the companion sample"
  VERBATIM)

# One "#define NAME L"hex"" line per value, from the first 64 characters of a sha256sum line.
set(companion_define_line [[printf '#define %s L"%s"\n' "$1" "$(cut -c1-64 "$2")" >> "$3"]])
set(companion_header_part ${companion_header}.part)
add_custom_command(
  OUTPUT ${companion_header}
  COMMAND sh -c [[sha256sum < "$1" > "$2"]] sh
          $<TARGET_FILE:companion_sample> ${companion_signing}/unsigned.sha256
  COMMAND sh -c [[printf '// Written by the build.\n#pragma once\n' > "$1"]] sh
          ${companion_header_part}
  COMMAND sh -c ${companion_define_line} sh COMPANION_SIGNER_A
          ${companion_signing}/a.sha256 ${companion_header_part}
  COMMAND sh -c ${companion_define_line} sh COMPANION_SIGNER_B
          ${companion_signing}/b.sha256 ${companion_header_part}
  COMMAND sh -c ${companion_define_line} sh COMPANION_UNSIGNED_SHA256
          ${companion_signing}/unsigned.sha256 ${companion_header_part}
  COMMAND ${CMAKE_COMMAND} -E rename ${companion_header_part} ${companion_header}
  DEPENDS companion_sample ${companion_signing}/a.sha256 ${companion_signing}/b.sha256
  VERBATIM)
add_custom_target(companion_fixtures DEPENDS ${companion_signed_exe} ${companion_header})

orvane_add_test(companion_file_check_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/companion_file_check_test.cpp ${companion_header}
  LIBS viridel_core
  DEPENDS companion_fixtures companion_sample companion_sample_lib)
target_include_directories(companion_file_check_test PRIVATE
  ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The configure-time check of the trusted-signer list, run by the host's cmake.
add_test(NAME companion_trusted_signers_test
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/trusted_signers_test.cmake)
