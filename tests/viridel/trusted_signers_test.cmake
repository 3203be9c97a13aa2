# cmake -DWORK_DIR=<scratch folder> -P trusted_signers_test.cmake
# The configure-time check of the trusted-signer list, row by row: each row runs the check in
# a child cmake of its own (a bad list stops it, as it stops a configure) and compares the
# list the program would get, or the start of the message.
# With -DLIST_FILE=<file>: the child, checking the list held in that file.
if(DEFINED LIST_FILE)
  include(${CMAKE_CURRENT_LIST_DIR}/../../viridel/trusted_signers.cmake)
  file(READ ${LIST_FILE} list)
  orvane_check_trusted_signers(checked "${list}")
  message("checked: [${checked}]")
  return()
endif()

string(REPEAT "a" 64 a)
string(REPEAT "B" 64 b)
string(REPEAT "0123456789abcdef" 4 digits)
string(REPEAT "g" 64 notHex)
string(REPEAT "c" 63 short)
string(REPEAT "d" 65 long)
# Each row: the list, a bar, then what the child prints first. A "%" in a list stands for a
# semicolon, which would split the row.
set(rows
  "|checked: []"
  " % ,\t |checked: []"
  "${a}|checked: [${a}]"
  "${a}%${b}|checked: [${a},${b}]"
  " ${digits} ,${b}\t${a}% |checked: [${digits},${b},${a}]"
  "abc|ORVANE_TRUSTED_SIGNERS: \"abc\" has 3 hexadecimal digits"
  "${short}|ORVANE_TRUSTED_SIGNERS: \"${short}\" has 63 hexadecimal digits"
  "${a}%${long}|ORVANE_TRUSTED_SIGNERS: \"${long}\" has 65 hexadecimal digits"
  "${notHex}|ORVANE_TRUSTED_SIGNERS: \"${notHex}\" is not a SHA-256 fingerprint"
  "${a}:${b}|ORVANE_TRUSTED_SIGNERS: \"${a}:${b}\" is not a SHA-256 fingerprint"
  "0x${digits}|ORVANE_TRUSTED_SIGNERS: \"0x${digits}\" is not a SHA-256 fingerprint")

# The scratch folder comes from the test's registration, so a run by hand from the source
# tree writes nothing there.
if(NOT WORK_DIR)
  message(FATAL_ERROR "run as: cmake -DWORK_DIR=<scratch folder> -P trusted_signers_test.cmake")
endif()
set(work ${WORK_DIR})
file(MAKE_DIRECTORY ${work})
set(failures 0)
foreach(row IN LISTS rows)
  string(FIND "${row}" "|" bar)
  string(SUBSTRING "${row}" 0 ${bar} list)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${row}" ${start} -1 expected)
  string(REPLACE "%" ";" list "${list}")
  file(WRITE ${work}/list.txt "${list}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${work}/list.txt
                          -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE ignored)
  # A stopped configure prints "CMake Error at ... (message):" and the message indented.
  string(REGEX REPLACE "^CMake Error at [^\n]*\n" "" output "${output}")
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  string(STRIP "${output}" output)
  string(FIND "${output}" "${expected}" found)
  if(expected MATCHES "^checked" AND NOT result EQUAL 0)
    set(found -1)
  elseif(NOT expected MATCHES "^checked" AND result EQUAL 0)
    set(found -1)
  endif()
  if(NOT found EQUAL 0)
    message("FAIL [${list}]: exit ${result}, printed\n  ${output}\nexpected it to start with\n  ${expected}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} trusted-signer rows failed")
endif()
