# Fails when man, formatting the page PAGE, warns (a line it cannot break, a
# request it does not know) or writes nothing.
#   cmake -DMAN=... -DPAGE=... -P ManPageRenders.cmake
set(ENV{MANWIDTH} 80)
set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND ${MAN} --warnings -l ${PAGE}
                OUTPUT_VARIABLE shown ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR shown STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE} ended with ${status}:\n${warnings}")
endif()
