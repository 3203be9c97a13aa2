# GoogleTest for the target, built from Debian's googletest sources, and the helper that
# registers a test program. Tests are registered with plain add_test: discovering them at
# build time would need Wine and a display during the build.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(ORVANE_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests-bin)

# The Windows path Wine gives a host path (through its Z: drive).
function(orvane_wine_path out path)
  string(REPLACE "/" "\\" win "${path}")
  set(${out} "Z:${win}" PARENT_SCOPE)
endfunction()

orvane_wine_path(ORVANE_WIN_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
orvane_wine_path(ORVANE_WIN_TEST_BIN_DIR "${ORVANE_TEST_BIN_DIR}")

# orvane_add_test(NAME SOURCES files... [LIBS libs...] [DEPENDS targets...] [TIMEOUT s]
#                 [DESKTOP])
# Builds one test program linked with GoogleTest and registers it with ctest. The programs
# find the built executables through ORVANE_BIN_DIR and ORVANE_TEST_BIN_DIR. DESKTOP tests
# run on a display with a window manager, as a user's desktop has (scripts/run-tests.sh).
function(orvane_add_test name)
  cmake_parse_arguments(T "DESKTOP" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_TEST_BIN_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORVANE_BIN_DIR=${ORVANE_WIN_BIN_DIR};ORVANE_TEST_BIN_DIR=${ORVANE_WIN_TEST_BIN_DIR}")
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_DESKTOP)
    set_tests_properties(${name} PROPERTIES LABELS desktop)
  endif()
endfunction()

# orvane_test_certificate(NAME): a throw-away self-signed code-signing certificate for the
# tests, made with openssl in the build tree when the build is first configured and never
# anywhere else. Sets ORVANE_TEST_CERT_<NAME> (PEM), ORVANE_TEST_KEY_<NAME> (unencrypted PEM
# key) and ORVANE_TEST_SIGNER_<NAME> (the SHA-256 fingerprint of its DER encoding, in lower
# case, as the trusted-signer setting names a certificate).
function(orvane_test_certificate name)
  set(dir ${CMAKE_BINARY_DIR}/test-signing)
  set(cert ${dir}/${name}.pem)
  set(key ${dir}/${name}.key)
  if(NOT EXISTS ${cert} OR NOT EXISTS ${key})
    file(MAKE_DIRECTORY ${dir})
    execute_process(
      COMMAND openssl req -x509 -newkey rsa:2048 -nodes -days 3650
              -subj "/CN=Orvane test signer ${name}" -keyout ${key} -out ${cert}
      RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(failed)
      file(REMOVE ${cert} ${key})
      message(FATAL_ERROR "openssl could not make the test certificate ${name}")
    endif()
  endif()
  execute_process(COMMAND openssl x509 -in ${cert} -outform DER OUTPUT_FILE ${dir}/${name}.der
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "openssl could not read the test certificate ${cert}")
  endif()
  file(SHA256 ${dir}/${name}.der fingerprint)
  set(ORVANE_TEST_CERT_${name} ${cert} PARENT_SCOPE)
  set(ORVANE_TEST_KEY_${name} ${key} PARENT_SCOPE)
  set(ORVANE_TEST_SIGNER_${name} ${fingerprint} PARENT_SCOPE)
endfunction()

# The certificate the stand-in suite libraries are signed with, and another that signs
# copies of them for a signer that is not trusted.
orvane_test_certificate(standin)
orvane_test_certificate(stranger)
