# System DLLs that start-up never calls: each is loaded at the first call of one of its
# functions (cmake/delay_imports/<dll>.def lists those functions), not with the program.
# Link delay_<dll> instead of <dll>. A function the program calls but its list lacks fails
# the link, so that no DLL comes back into the start unnoticed.
set(DELAY_IMPORTED_DLLS comctl32 comdlg32 crypt32 shell32 wininet winmm wintrust ws2_32)

set(delay_dir ${PROJECT_BINARY_DIR}/delay_imports)
file(MAKE_DIRECTORY ${delay_dir})
set(delay_table "// Generated from cmake/delay_imports/*.def: each delay-loaded function and the bytes of its\n// arguments on a 32-bit stack.\n")
foreach(dll IN LISTS DELAY_IMPORTED_DLLS)
  set(def ${CMAKE_CURRENT_LIST_DIR}/delay_imports/${dll}.def)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  file(STRINGS ${def} lines REGEX "^[A-Za-z_][A-Za-z0-9_]*@[0-9]+$")
  set(exports "")
  set(kept_stubs "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^@]+)@([0-9]+)$" _ "${line}")
    string(APPEND delay_table "DELAY_IMPORT(\"${CMAKE_MATCH_1}\", ${CMAKE_MATCH_2})\n")
    # 64-bit names carry no stack size.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      string(APPEND exports "${CMAKE_MATCH_1}\n")
      list(APPEND kept_stubs "-Wl,-u,${CMAKE_MATCH_1}")
    else()
      string(APPEND exports "${line}\n")
      list(APPEND kept_stubs "-Wl,-u,_${line}")
    endif()
  endforeach()
  file(WRITE ${delay_dir}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n${exports}")
  set(library ${delay_dir}/libdelay_${dll}.a)
  execute_process(
    COMMAND ${CMAKE_DLLTOOL} --input-def ${delay_dir}/${dll}.def --dllname ${dll}.dll
            --output-delaylib ${library} --kill-at
    WORKING_DIRECTORY ${delay_dir}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dlltool could not make the delay-load library of ${dll}")
  endif()
  add_library(delay_${dll} STATIC IMPORTED GLOBAL)
  # The loader (__delayLoadHelper2) is in mingwex, which every program links last.
  set_target_properties(delay_${dll} PROPERTIES IMPORTED_LOCATION ${library})
  # The i686 linker keeps a function's loading stub only when something names the function's own
  # symbol; a call through its import slot alone leaves the slot at 0 and the first call jumps
  # there. Naming every function keeps every stub, in both builds.
  set_property(TARGET delay_${dll} PROPERTY INTERFACE_LINK_OPTIONS ${kept_stubs})
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/app/shell/delay_imports.inc CONTENT "${delay_table}" @ONLY)
