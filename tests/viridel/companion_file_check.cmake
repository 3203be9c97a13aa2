# The companion-file check's test and its fixtures: a tiny program and library built
# unsigned, and a copy of the program signed at build time with the throw-away certificate
# "standin" (made at configure time, cmake/OrvaneTesting.cmake); the certificate "stranger"
# signs nothing here and stands for somebody else. The test finds the fixture files in
# ORVANE_TEST_BIN_DIR; the two signers' fingerprints and the unsigned program's digest reach
# it through a generated header.
set(companion_sample_source ${CMAKE_SOURCE_DIR}/tests/fixtures/companion_sample.c)
add_executable(companion_sample ${companion_sample_source})
add_library(companion_sample_lib SHARED ${companion_sample_source})
set_target_properties(companion_sample companion_sample_lib PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${ORVANE_TEST_BIN_DIR} PREFIX "")

set(companion_signed_exe ${ORVANE_TEST_BIN_DIR}/companion_sample_signed.exe)
# Images the PE reader once misread, kept as rows of its table.
configure_file(${CMAKE_SOURCE_DIR}/tests/fixtures/parser_inputs/pe_import_rva_wrap.dll
  ${ORVANE_TEST_BIN_DIR}/pe_import_rva_wrap.dll COPYONLY)
set(companion_header ${CMAKE_CURRENT_BINARY_DIR}/generated/companion_fixture.h)

add_custom_command(
  OUTPUT ${companion_signed_exe}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:companion_sample> ${companion_signed_exe}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/sign-file.sh ${companion_signed_exe}
          ${ORVANE_TEST_CERT_standin} ${ORVANE_TEST_KEY_standin}
  DEPENDS companion_sample ${ORVANE_TEST_CERT_standin}
  COMMENT "Signing a copy of the companion sample"
  VERBATIM)

add_custom_command(
  OUTPUT ${companion_header}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:companion_sample>
          -DSIGNER_A=${ORVANE_TEST_SIGNER_standin} -DSIGNER_B=${ORVANE_TEST_SIGNER_stranger}
          -DOUT=${companion_header} -P ${CMAKE_CURRENT_LIST_DIR}/companion_fixture_header.cmake
  DEPENDS companion_sample ${CMAKE_CURRENT_LIST_DIR}/companion_fixture_header.cmake
          ${ORVANE_TEST_CERT_standin} ${ORVANE_TEST_CERT_stranger}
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
  COMMAND ${CMAKE_COMMAND} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/trusted_signers_test
          -P ${CMAKE_CURRENT_LIST_DIR}/trusted_signers_test.cmake)
