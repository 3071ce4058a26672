# Writes the package's changelog.gz, which Debian's policy asks of a native package: one entry,
# for the version the build wrote. Run by the build: cmake -DVersionFile=... -DDate=...
# -DMaintainer=... -DGzip=... -DOutput=.../changelog.gz -P WriteDebianChangelog.cmake
file(STRINGS "${VersionFile}" Version LIMIT_COUNT 1)
if(Version MATCHES "^([0-9.]+)\\+g([0-9a-f]+)$")
  set(Entry "Ostrel ${CMAKE_MATCH_1}, built from commit ${CMAKE_MATCH_2}.")
else()
  set(Entry "Ostrel ${Version}.")
endif()
get_filename_component(Plain "${Output}" NAME_WLE)
get_filename_component(Folder "${Output}" DIRECTORY)
file(WRITE "${Folder}/${Plain}" "ostrel (${Version}) unstable; urgency=medium

  * ${Entry}

 -- ${Maintainer}  ${Date}
")
# Debian's policy: gzip -9, without the name and time stamp that would make it differ per build.
execute_process(COMMAND "${Gzip}" -9n -f "${Folder}/${Plain}" RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "gzip ${Folder}/${Plain} failed: ${Status}")
endif()
