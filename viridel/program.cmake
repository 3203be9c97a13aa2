# The eye-care program: its main window and reminder switch over the core, and its entry.
# Every executable that launches a daemon carries the SHA-256 of the very daemon it was
# built with: the product build that of bin/OrvaneVigil.exe (signed first, when the build
# signs), the test build that of the time-scaled daemon in test-programs/.
add_library(viridel_program STATIC
  ${CMAKE_CURRENT_LIST_DIR}/main_wnd.cpp ${CMAKE_CURRENT_LIST_DIR}/reminder_switch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daemon_messages.cpp ${CMAKE_CURRENT_LIST_DIR}/web_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/web_address_dlg.cpp)
target_link_libraries(viridel_program PUBLIC viridel_core orvane_setting_dlg
  orvane_framework orvane_som viridel_startup_steps shell32 shlwapi comctl32 ole32
  oleaut32 uuid)

# orvane_daemon_digest(TARGET DAEMON_TARGET): writes DAEMON_TARGET's SHA-256 into a source of
# TARGET, rewritten whenever the daemon is relinked.
function(orvane_daemon_digest target daemon)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_daemon_digest.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DDAEMON=$<TARGET_FILE:${daemon}> -DOUT=${out}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/daemon_digest.cmake
    DEPENDS ${daemon} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/daemon_digest.cmake
    COMMENT "Digest of the daemon for ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# Every library outside the system's known set that the program links is loaded on first call
# (cmake/delay_load.cmake), after the entry has limited the search to the system folder. So are
# the shell's, which only the settings file's folder needs before the first paint: under Wine
# each library mapped at the start costs it a few milliseconds, and loaded by that first read
# it costs about one. (shlwapi before shell32: the functions both import libraries list go to
# shlwapi.) COM's is not: Wine's input-method library starts COM on the thread when the window
# is first activated, and loading it there cost the start more than it saved.
set(VIRIDEL_DELAY_LOADED version wintrust bcrypt comctl32 oleacc oleaut32 shlwapi
  shell32)
set(VIRIDEL_DELAY_LOADED ${VIRIDEL_DELAY_LOADED} PARENT_SCOPE)

add_executable(OrvaneViridel WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(OrvaneViridel PRIVATE viridel_program viridel_images viridel_resources)
target_link_options(OrvaneViridel PRIVATE -municode)
orvane_daemon_digest(OrvaneViridel OrvaneVigil)
orvane_delay_load(OrvaneViridel ${VIRIDEL_DELAY_LOADED})
orvane_sign_after_link(OrvaneViridel)

# The test build sits beside the time-scaled daemon, which it launches and checks, and takes
# the suite's signers and administrators' folders that a test names in its environment.
add_executable(OrvaneViridelTestBuild WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${VIRIDEL_TEST_BUILD_TRUST})
target_link_libraries(OrvaneViridelTestBuild PRIVATE viridel_program viridel_images viridel_resources)
target_link_options(OrvaneViridelTestBuild PRIVATE -municode)
orvane_daemon_digest(OrvaneViridelTestBuild OrvaneVigilTestBuild)
orvane_delay_load(OrvaneViridelTestBuild ${VIRIDEL_DELAY_LOADED})
set_target_properties(OrvaneViridelTestBuild PROPERTIES
  OUTPUT_NAME OrvaneViridel
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-programs)
