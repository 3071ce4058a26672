# The Debian package, made by cpack from what cmake/Install.cmake installs (scripts/package.sh).
# Its version is the one the build wrote (OstrelVersion.txt, read back by DebianPackageVersion.cmake
# when cpack runs), so that the package, `ostrel-cli --version` and the window's caption agree.
set(OSTREL_MAINTAINER "Larkmoor Software <ostrel@larkmoor-software.example>")

# Debian's policy puts the copyright file and, for a package without a Debian revision, the
# changelog in the package's documentation folder. The changelog's date is the release date.
install(FILES resources/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrel)
execute_process(COMMAND date -u -R -d "${OSTREL_RELEASE_DATE}" OUTPUT_VARIABLE OSTREL_CHANGELOG_DATE
                RESULT_VARIABLE Status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "OSTREL_RELEASE_DATE '${OSTREL_RELEASE_DATE}' is not a date")
endif()
set(OSTREL_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${OSTREL_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -DVersionFile=${OSTREL_VERSION_FILE} -DDate=${OSTREL_CHANGELOG_DATE}
          -DMaintainer=${OSTREL_MAINTAINER} -DGzip=${OSTREL_GZIP} -DOutput=${OSTREL_CHANGELOG}
          -P ${CMAKE_CURRENT_LIST_DIR}/WriteDebianChangelog.cmake
  DEPENDS ${OSTREL_VERSION_FILE} ${CMAKE_CURRENT_LIST_DIR}/WriteDebianChangelog.cmake
  COMMENT "Debian changelog"
  VERBATIM)
add_custom_target(ostrel_debian_changelog ALL DEPENDS ${OSTREL_CHANGELOG})
add_dependencies(ostrel_debian_changelog ostrel_version)
install(FILES ${OSTREL_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ostrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR "Larkmoor Software")
set(CPACK_PACKAGE_CONTACT "${OSTREL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.larkmoor-software.example/ostrel.php")
# dpkg-shlibdeps finds the libraries the programs and the telephone-number module link
# (libphonenumber8 by the module, which the programs load); the SVG icon engine is a Qt plug-in, loaded at run time, that
# it cannot see. libxcrypt and libargon2 make the password-storage formats; they are named too,
# so that a package built without the search still has them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libcrypt1, libargon2-1")
# The Python package's extension is built for one version of Debian's python3.
if(TARGET _ostrel)
  math(EXPR OSTREL_PYTHON_NEXT_MINOR "${Python_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR})"
         ", python3 (<< ${Python_VERSION_MAJOR}.${OSTREL_PYTHON_NEXT_MINOR})")
endif()
# The bash completion of ostrel-cli calls _init_completion, which bash-completion defines.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
# The synopsis, then the long description, which cpack indents.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn lists of strings into lists of message digests")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_SOURCE_DIR}/resources/debian/description)

set(CPACK_OSTREL_VERSION_FILE ${OSTREL_VERSION_FILE})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianPackageVersion.cmake)
include(CPack)
