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

# Every test runs in a sandbox of its own (scripts/test-sandbox.sh): its own Xvfb display and
# its own Wine prefix, copied from a template made once per run, so that ctest runs them side
# by side. What a test needs of the machine it declares here, and nothing else:
#   DESKTOP       a window manager (openbox) on the display, Wine's windows managed by it, as
#                 on a user's desktop; without it a bare display with unmanaged windows
#   MONITORS n    n monitors of 1280 x 800 side by side (default 1), the first one primary;
#                 or a layout of two: dual-primary-left, dual-primary-right (the primary on
#                 the right, so that the other monitor lies at negative x)
#   SCALE dpi     the display scale, as LogPixels (default 96)
#   RUN_SERIAL reason   the test cannot share the machine with others; ctest runs it alone
#   TIMEOUT s     ctest's limit for the whole program (default: run-tests.sh's 600 s)
#   COST s        its length in seconds, about, on two cores: ctest starts the costliest first,
#                 so that the long ones do not finish last, until it has timed a run of its own
#                 (build/Testing/Temporary/CTestCostData.txt); given for the longest (default 0)
# The labels "desktop", "monitors" and "scale" let a run pick the tests of one kind (ctest -L).
set(ORVANE_SANDBOX ${CMAKE_SOURCE_DIR}/scripts/test-sandbox.sh)

# orvane_add_sandboxed_test(NAME [DESKTOP] [MONITORS n] [SCALE dpi] [TIMEOUT s] [COST n]
#                           [RUN_SERIAL reason] COMMAND program args...)
# Registers a command (a Windows program, or a test script) to run in its sandbox.
function(orvane_add_sandboxed_test name)
  cmake_parse_arguments(T "DESKTOP" "MONITORS;SCALE;TIMEOUT;COST;RUN_SERIAL" "COMMAND" ${ARGN})
  set(sandbox --build ${CMAKE_BINARY_DIR})
  set(labels)
  if(T_DESKTOP)
    list(APPEND sandbox --desktop)
    list(APPEND labels desktop)
  endif()
  if(T_MONITORS)
    list(APPEND sandbox --monitors ${T_MONITORS})
    list(APPEND labels monitors)
  endif()
  if(T_SCALE)
    list(APPEND sandbox --scale ${T_SCALE})
    list(APPEND labels scale)
  endif()
  add_test(NAME ${name} COMMAND bash ${ORVANE_SANDBOX} ${sandbox} -- ${T_COMMAND})
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_COST)
    set_tests_properties(${name} PROPERTIES COST ${T_COST})
  endif()
  if(T_RUN_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL ON)
  endif()
endfunction()

# orvane_gtest_names(OUT sources...): the Suite.Name of every TEST and TEST_F in the sources,
# read when the build is configured (listing them from the program would need Wine), which
# is configured again when a source changes. A test the reading cannot make out (a TEST_P, a
# head broken over lines) stops the configuration rather than go unregistered.
function(orvane_gtest_names out)
  set(names)
  foreach(source IN LISTS ARGN)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} heads REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\(")
    foreach(head IN LISTS heads)
      if(NOT head MATCHES "^TEST(_F)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)$")
        message(FATAL_ERROR "${source}: cannot read the test name of \"${head}\"")
      endif()
      list(APPEND names ${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
    endforeach()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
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

# orvane_dated_test_certificate(NAME PURPOSE FROM UNTIL): like orvane_test_certificate, but
# valid only from FROM until UNTIL (YYYYMMDDHHMMSSZ) and for PURPOSE: codeSigning, or
# timeStamping for a time-stamping authority of the tests' own. openssl's "ca" is the tool
# that dates a certificate freely; its record of issued certificates stays in the folder.
function(orvane_dated_test_certificate name purpose from until)
  set(dir ${CMAKE_BINARY_DIR}/test-signing)
  set(cert ${dir}/${name}.pem)
  set(key ${dir}/${name}.key)
  if(NOT EXISTS ${cert} OR NOT EXISTS ${key})
    set(ca ${dir}/ca-${name})
    file(MAKE_DIRECTORY ${ca})
    file(WRITE ${ca}/index.txt "")
    file(WRITE ${ca}/serial "01\n")
    set(critical "")
    if(purpose STREQUAL "timeStamping")
      set(critical "critical, ")
    endif()
    file(WRITE ${ca}/openssl.cnf
      "[ req ]\ndistinguished_name = dn\n[ dn ]\n"
      "[ ca ]\ndefault_ca = dated\n"
      "[ dated ]\ndatabase = ${ca}/index.txt\nnew_certs_dir = ${ca}\nserial = ${ca}/serial\n"
      "default_md = sha256\npolicy = any\nunique_subject = no\n"
      "[ any ]\ncommonName = supplied\n"
      "[ purpose ]\nbasicConstraints = CA:FALSE\nkeyUsage = critical, digitalSignature\n"
      "extendedKeyUsage = ${critical}${purpose}\n")
    execute_process(
      COMMAND openssl req -new -newkey rsa:2048 -nodes -subj "/CN=Orvane test signer ${name}"
              -keyout ${key} -out ${ca}/request.csr
      RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed)
      execute_process(
        COMMAND openssl ca -batch -config ${ca}/openssl.cnf -selfsign -keyfile ${key}
                -in ${ca}/request.csr -startdate ${from} -enddate ${until} -extensions purpose
                -out ${cert}
        RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    endif()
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

# A code-signing certificate that ran out long ago, and a time-stamping authority that
# stamps offline. A signature by "expired" stamped within its year stays valid on Windows;
# one without a stamp does not (tests/fixtures/windows_trust.h).
orvane_dated_test_certificate(expired codeSigning 20200101000000Z 20210101000000Z)
orvane_dated_test_certificate(timestamper timeStamping 20190101000000Z 20450101000000Z)
# The stand-ins' signers, for the fixture that names them to the test build.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/tests/standin_signer.h
  CONTENT "#pragma once\n#define ORVANE_TEST_STANDIN_SIGNER L\"@ORVANE_TEST_SIGNER_standin@\"\n#define ORVANE_TEST_EXPIRED_SIGNER L\"@ORVANE_TEST_SIGNER_expired@\"\n"
  @ONLY)
# The time the tests' stamps record: 1 June 2020, inside the year of "expired".
set(ORVANE_TEST_STAMP_TIME 1590969600)

# The tests that build a release of their own take this lock (ctest's RESOURCE_LOCK), so that
# their compilers run one build at a time, each with all the cores, instead of several
# sharing them: the first one, which every setup-program case waits for, ends sooner.
set(ORVANE_RELEASE_BUILD_LOCK orvane_release_build)

# The fixtures several test programs share are compiled once. Their sources, listed in a
# test's SOURCES as before, are taken out of the program and linked from one static library
# instead, so each program gets the objects it uses and no fixture is compiled twice. The
# library links nothing of the product: each test's LIBS bring what its fixtures call. The
# drawing resources' gtest environment registers itself when its object is linked, which a
# library would leave to chance, so it is a library of objects linked whole.
file(GLOB ORVANE_FIXTURE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tests/fixtures/*.cpp
  ${CMAKE_SOURCE_DIR}/tests/fixtures/standin_suite/standin_suite.cpp)
list(APPEND ORVANE_FIXTURE_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/vigil/dialog_test_script.cpp
  ${CMAKE_SOURCE_DIR}/tests/vigil/snapshot_test_screen.cpp)
set(ORVANE_DRAWING_ENVIRONMENT_SOURCE ${CMAKE_SOURCE_DIR}/tests/fixtures/som_drawing_environment.cpp)
# Each flavour defines the same function for its program: one per test program, never shared.
list(FILTER ORVANE_FIXTURE_SOURCES EXCLUDE REGEX "/setting_dlg_[a-z]+_flavour\\.cpp$")
list(REMOVE_ITEM ORVANE_FIXTURE_SOURCES ${ORVANE_DRAWING_ENVIRONMENT_SOURCE})
add_library(orvane_test_fixtures STATIC ${ORVANE_FIXTURE_SOURCES})
target_link_libraries(orvane_test_fixtures PUBLIC gmock gtest)
# The PNG fixture writes files with libpng; the tests that use it link libpng themselves.
target_include_directories(orvane_test_fixtures PRIVATE
  $<TARGET_PROPERTY:orvane_png,INTERFACE_INCLUDE_DIRECTORIES> ${CMAKE_BINARY_DIR}/generated)
# The platform and GoogleTest headers, parsed once for every test program.
target_precompile_headers(orvane_test_fixtures PRIVATE <windows.h> <gtest/gtest.h> <gmock/gmock.h>)
add_library(orvane_som_drawing_environment OBJECT ${ORVANE_DRAWING_ENVIRONMENT_SOURCE})
target_link_libraries(orvane_som_drawing_environment PUBLIC gtest)

# orvane_add_test(NAME SOURCES files... [LIBS libs...] [DEPENDS targets...] [TIMEOUT s]
#                 [COST n] [DESKTOP] [MONITORS n] [SCALE dpi] [RUN_SERIAL reason] [EACH_TEST])
# Builds one test program linked with GoogleTest and the shared test fixtures and registers
# it to run in its sandbox. The programs find the built executables through ORVANE_BIN_DIR and
# ORVANE_TEST_BIN_DIR, which the sandbox sets. EACH_TEST: for a long program of independent
# tests, each test of its own sources (not the fixtures') is an entry of its own,
# NAME.Suite.Name, run with a gtest filter in a sandbox of its own, so that ctest runs them
# side by side; TIMEOUT and COST are each entry's.
function(orvane_add_test name)
  cmake_parse_arguments(T "DESKTOP;EACH_TEST" "TIMEOUT;COST;MONITORS;SCALE;RUN_SERIAL"
                        "SOURCES;LIBS;DEPENDS" ${ARGN})
  set(sources)
  set(own_sources)
  set(fixtures)
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    if(path IN_LIST ORVANE_FIXTURE_SOURCES)
      set(fixtures orvane_test_fixtures)
    elseif(path STREQUAL ORVANE_DRAWING_ENVIRONMENT_SOURCE)
      list(APPEND sources $<TARGET_OBJECTS:orvane_som_drawing_environment>)
    else()
      list(APPEND sources ${source})
      list(APPEND own_sources ${path})
    endif()
  endforeach()
  add_executable(${name} ${sources})
  target_precompile_headers(${name} REUSE_FROM orvane_test_fixtures)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_TEST_BIN_DIR})
  # The fixtures first, so that the product libraries after them resolve what they call.
  target_link_libraries(${name} PRIVATE ${fixtures} ${T_LIBS} gmock gtest gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  set(options)
  if(T_DESKTOP)
    list(APPEND options DESKTOP)
  endif()
  foreach(value MONITORS SCALE TIMEOUT COST RUN_SERIAL)
    if(T_${value})
      list(APPEND options ${value} "${T_${value}}")
    endif()
  endforeach()
  if(NOT T_EACH_TEST)
    orvane_add_sandboxed_test(${name} ${options} COMMAND $<TARGET_FILE:${name}>)
    return()
  endif()
  orvane_gtest_names(tests ${own_sources})
  if(NOT tests)
    message(FATAL_ERROR "${name}: EACH_TEST, but no test found in ${own_sources}")
  endif()
  foreach(test IN LISTS tests)
    orvane_add_sandboxed_test(${name}.${test} ${options}
      COMMAND $<TARGET_FILE:${name}> --gtest_filter=${test})
  endforeach()
endfunction()
