# The eye-care program's behaviour that needs no window of its own: the colour mode, the
# per-user registry writer, the companion-file check, the usage statistics and what an
# uninstall gives back to the other users.
include(${CMAKE_CURRENT_LIST_DIR}/build_settings.cmake)

# orvane_viridel_core(NAME SIGNERS): the core as a static library that trusts SIGNERS on the
# suite's libraries (the form of ORVANE_TRUSTED_SIGNERS, checked here). The product's is
# viridel_core; a test may build one that names its own throw-away certificate.
function(orvane_viridel_core name signers)
  orvane_check_trusted_signers(checked "${signers}")
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  add_library(${name} STATIC
    ${dir}/color_mode.cpp ${dir}/color_scheme_check.cpp ${dir}/user_registry.cpp
    ${dir}/companion_file_check.cpp ${dir}/pe_image.cpp
    ${dir}/companion_rules.cpp ${dir}/suite_library.cpp ${dir}/administrators_only.cpp
    ${dir}/usage_stats.cpp ${dir}/other_users.cpp ${dir}/startup_list.cpp
    ${dir}/user_profiles.cpp)
  target_compile_definitions(${name} PRIVATE "ORVANE_TRUSTED_SIGNERS=L\"${checked}\"")
  target_include_directories(${name} PUBLIC ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC orvane_settings advapi32 user32 shlwapi version
    wintrust crypt32 bcrypt)
endfunction()

orvane_viridel_core(viridel_core "${ORVANE_TRUSTED_SIGNERS}")

# What the test build and the tests link besides the core, and the program never: the trust
# on the suite's libraries widened from the environment (viridel/test_build_trust.cpp).
set(VIRIDEL_TEST_BUILD_TRUST ${CMAKE_CURRENT_LIST_DIR}/test_build_trust.cpp)
set(VIRIDEL_TEST_BUILD_TRUST ${VIRIDEL_TEST_BUILD_TRUST} PARENT_SCOPE)
