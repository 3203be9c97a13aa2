# orvane_delay_load(TARGET DLL...): TARGET imports the named system libraries on first call
# instead of at load time. Both programs run from a folder the user may have chosen (the
# eye-care program elevated), and the loader looks for a library of the import table in the
# program's own folder before the system folder, before any line of the program can restrict
# that. Loaded on first call, the library is found through the search order that the entry
# has set by then (framework/library_search.h).
#
# For each DLL, dlltool makes a delay-import library from the names of the system's import
# library, and ld merges its members into one object that TARGET links. Its definitions of
# the __imp_ pointers come before any import library, so every call into that DLL, from
# TARGET or from the libraries it links, goes through the delay-load helper. An object, not
# an archive: from an archive, GNU ld 2.40 drops the stub that a call through a __imp_
# pointer needs, and the first call then jumps to address 0.
#
# Some import libraries also list functions of another DLL (shell32's has shlwapi's string
# functions, ole32's and oleaut32's both have the error-info calls): a function goes to the
# first DLL of the list that names it, so list each DLL before those that repeat its
# functions. Each object is named after its own list of functions, so another list never
# links it.
function(orvane_delay_load target)
  # The objects are made once per build tree and rule: a folder named after this file's
  # digest, so a changed rule never links objects an older one made.
  file(SHA256 ${CMAKE_CURRENT_FUNCTION_LIST_FILE} rule)
  string(SUBSTRING ${rule} 0 12 rule)
  set(folder ${CMAKE_BINARY_DIR}/delay-load/${rule})
  file(MAKE_DIRECTORY ${folder})
  set(taken "")
  foreach(dll IN LISTS ARGN)
    find_library(import_${dll} NAMES lib${dll}.a REQUIRED NO_CACHE)
    execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${import_${dll}}
      OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # Each function has a symbol "__imp__Name@N" (stdcall); the DLL exports "Name".
    string(REGEX MATCHALL "__imp__[A-Za-z0-9_]+@[0-9]+" imports "${symbols}")
    list(REMOVE_DUPLICATES imports)
    # A COM server's own entry points (DllGetClassObject, DllRegisterServer...) are in
    # several of these libraries and never called by a program: two delay objects would
    # both define them.
    list(FILTER imports EXCLUDE REGEX "^__imp__Dll[A-Z][A-Za-z]*@[0-9]+$")
    set(def "LIBRARY ${dll}.dll\nEXPORTS\n")
    foreach(import IN LISTS imports)
      if(NOT import IN_LIST taken)
        string(REGEX REPLACE "^__imp__" "" name ${import})
        string(APPEND def "${name}\n")
      endif()
    endforeach()
    list(APPEND taken ${imports})
    string(SHA256 functions "${def}")
    string(SUBSTRING ${functions} 0 12 functions)
    set(name ${dll}-${functions})
    set(object ${folder}/${name}-delay.o)
    if(NOT EXISTS ${object})
      file(WRITE ${folder}/${name}.def "${def}")
      # Relative names, so that no folder of this machine ends up in the symbols.
      execute_process(COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${name}.def
          --dllname ${dll}.dll --output-delaylib ${name}-delay.a
        WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND ${CMAKE_LINKER} -r --whole-archive ${name}-delay.a -o ${name}-delay.o
        WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    target_link_libraries(${target} PRIVATE ${object})
  endforeach()
  # The helper that resolves a call on first use.
  target_link_libraries(${target} PRIVATE delayimp)
endfunction()
