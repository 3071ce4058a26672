# ostrel-cli --version names the project version of CMakeLists.txt, with the commit after
# "+g" in a git checkout. Run by CTest: cmake -DCli=... -DProjectVersion=... -P CheckVersion.cmake
execute_process(COMMAND ${Cli} --version OUTPUT_VARIABLE Out ERROR_VARIABLE Err RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "ostrel-cli --version exited with ${Status}: ${Err}")
endif()
string(REPLACE "." "\\." Expected "${ProjectVersion}")
if(NOT Out MATCHES "^ostrel-cli ${Expected}(\\+g[0-9a-f]+)?\n$")
  message(FATAL_ERROR "ostrel-cli --version printed '${Out}', not the project version ${ProjectVersion}")
endif()
