# What `cmake --install` puts under the prefix: the two programs, what a Linux desktop needs to
# list, describe and show the window program, the manual pages and the shell completions.
# Nothing else installs but the telephone-number module: the libraries are static and internal,
# and tests, benchmarks and fuzz targets stay in the build folder.
include(GNUInstallDirs)

set(OSTREL_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The Debian package gets what its policy asks for: compressed manual pages, the zsh completion
# in the folder Debian's zsh reads, and a copyright file and changelog (cmake/DebianPackage.cmake).
# Elsewhere the zsh completion goes where zsh itself looks under a prefix (site-functions).
if(OSTREL_DEB_PACKAGE)
  set(OSTREL_DEFAULT_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  set(OSTREL_DEFAULT_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()
set(OSTREL_ZSH_COMPLETION_DIR ${OSTREL_DEFAULT_ZSH_COMPLETION_DIR} CACHE STRING
    "Folder for the zsh completion, relative to the prefix")

if(TARGET ostrel-cli)
  install(TARGETS ostrel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES resources/completions/ostrel-cli.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ostrel-cli)
  install(FILES resources/completions/_ostrel-cli DESTINATION ${OSTREL_ZSH_COMPLETION_DIR})
  # The platforms' rules for --profile, found from the program's folder at ../share/ostrel/profiles.
  install(DIRECTORY resources/profiles/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ostrel/profiles
          FILES_MATCHING PATTERN "*.profile")
endif()

# The Python package, where Debian's python3 finds it: the folder of Debian's own packages
# under /usr, the version's folder under any other prefix (/usr/local/lib/python3.11/dist-packages).
if(TARGET _ostrel)
  if(OSTREL_DEB_PACKAGE OR CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(OSTREL_DEFAULT_PYTHON_DIR lib/python3/dist-packages)
  else()
    set(OSTREL_DEFAULT_PYTHON_DIR lib/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/dist-packages)
  endif()
  set(OSTREL_PYTHON_DIR ${OSTREL_DEFAULT_PYTHON_DIR} CACHE STRING "Folder for the Python package, relative to the prefix")
  install(TARGETS _ostrel LIBRARY DESTINATION ${OSTREL_PYTHON_DIR}/ostrel
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  install(FILES python/ostrel/__init__.py python/ostrel/dask.py DESTINATION ${OSTREL_PYTHON_DIR}/ostrel)
endif()

# The telephone-number module, in a folder of the program's own under the libraries; the
# engine finds it there from the programs' folder, or from the Python extension's, by the
# relative paths written here into OstrelPhoneModule.h.
if(TARGET ostrel_phone)
  set(OSTREL_PHONE_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/ostrel)
  install(TARGETS ostrel_phone LIBRARY DESTINATION ${OSTREL_PHONE_MODULE_DIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # Relative to each, "" where there is none (no Python package).
  function(ostrel_phone_module_place From Variable)
    set(Place "")
    if(From)
      cmake_path(ABSOLUTE_PATH From BASE_DIRECTORY /prefix)
      cmake_path(ABSOLUTE_PATH OSTREL_PHONE_MODULE_DIR BASE_DIRECTORY /prefix OUTPUT_VARIABLE To)
      file(RELATIVE_PATH Place ${From} ${To})
    endif()
    set(${Variable} ${Place} PARENT_SCOPE)
  endfunction()
  ostrel_phone_module_place(${CMAKE_INSTALL_BINDIR} OSTREL_PHONE_MODULE_FROM_PROGRAMS)
  if(TARGET _ostrel)
    ostrel_phone_module_place(${OSTREL_PYTHON_DIR}/ostrel OSTREL_PHONE_MODULE_FROM_EXTENSION)
  endif()
  set(OSTREL_PHONE_MODULE_FILE ${CMAKE_SHARED_MODULE_PREFIX}ostrel_phone${CMAKE_SHARED_MODULE_SUFFIX})
  file(CONFIGURE OUTPUT ${OSTREL_GENERATED_DIR}/OstrelPhoneModule.h CONTENT [=[
#pragma once
// Written by the build: the telephone-number module's file, and its installed folder relative
// to the installed programs' folder and to the Python extension's ("": no Python package).
#define OSTREL_PHONE_MODULE_FILE "@OSTREL_PHONE_MODULE_FILE@"
#define OSTREL_PHONE_MODULE_FROM_PROGRAMS "@OSTREL_PHONE_MODULE_FROM_PROGRAMS@"
#define OSTREL_PHONE_MODULE_FROM_EXTENSION "@OSTREL_PHONE_MODULE_FROM_EXTENSION@"
]=] @ONLY)
endif()

if(TARGET ostrel)
  install(TARGETS ostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  configure_file(resources/ostrel.desktop.in ${OSTREL_GENERATED_DIR}/${OSTREL_APP_ID}.desktop @ONLY)
  configure_file(resources/ostrel.metainfo.xml.in ${OSTREL_GENERATED_DIR}/${OSTREL_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${OSTREL_GENERATED_DIR}/${OSTREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${OSTREL_GENERATED_DIR}/${OSTREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon: the SVG the window draws itself with, and bitmaps for desktops that want them.
  set(OSTREL_ICON_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/resources/ostrel.svg)
  install(FILES ${OSTREL_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${OSTREL_APP_ID}.svg)
  find_program(OSTREL_RSVG_CONVERT rsvg-convert)
  if(OSTREL_RSVG_CONVERT)
    set(OSTREL_PNG_ICONS)
    foreach(Size 16 22 24 32 48 64 128 256)
      set(Png ${CMAKE_CURRENT_BINARY_DIR}/icons/${Size}x${Size}/${OSTREL_APP_ID}.png)
      add_custom_command(OUTPUT ${Png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${Size}x${Size}
        COMMAND ${OSTREL_RSVG_CONVERT} --width ${Size} --height ${Size} --output ${Png} ${OSTREL_ICON_SOURCE}
        DEPENDS ${OSTREL_ICON_SOURCE}
        COMMENT "Icon ${Size}x${Size}"
        VERBATIM)
      list(APPEND OSTREL_PNG_ICONS ${Png})
      install(FILES ${Png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${Size}x${Size}/apps)
    endforeach()
    add_custom_target(ostrel_png_icons ALL DEPENDS ${OSTREL_PNG_ICONS})
  elseif(OSTREL_DEB_PACKAGE)
    message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) is needed for the package's icons")
  else()
    message(STATUS "rsvg-convert not found (librsvg2-bin): only the SVG icon is installed")
  endif()
endif()

# Manual pages, written for scdoc (docs/man/*.scd) and turned into roff by the build.
find_program(OSTREL_SCDOC scdoc)
find_program(OSTREL_GZIP gzip)
set(OSTREL_MAN_PAGES)
if(TARGET ostrel-cli)
  list(APPEND OSTREL_MAN_PAGES ostrel-cli.1)
endif()
if(TARGET ostrel)
  list(APPEND OSTREL_MAN_PAGES ostrel.1)
endif()
if(OSTREL_MAN_PAGES AND OSTREL_SCDOC AND (OSTREL_GZIP OR NOT OSTREL_DEB_PACKAGE))
  set(OSTREL_MAN_OUTPUTS)
  foreach(Page ${OSTREL_MAN_PAGES})
    set(Source ${CMAKE_CURRENT_SOURCE_DIR}/docs/man/${Page}.scd)
    set(Configured ${OSTREL_GENERATED_DIR}/man/${Page}.scd)
    set(Roff ${CMAKE_CURRENT_BINARY_DIR}/man/${Page})
    # The page's footer names the release.
    configure_file(${Source} ${Configured} @ONLY)
    add_custom_command(OUTPUT ${Roff}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
      COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${OSTREL_SCDOC} ${Configured} ${Roff}
      DEPENDS ${Configured}
      COMMENT "Manual page ${Page}"
      VERBATIM)
    if(OSTREL_DEB_PACKAGE)
      # Debian's policy: gzip -9, without the name and time stamp that would make it differ per build.
      add_custom_command(OUTPUT ${Roff}.gz
        COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$1.gz\"" ${OSTREL_GZIP} ${Roff}
        DEPENDS ${Roff}
        VERBATIM)
      set(Roff ${Roff}.gz)
    endif()
    list(APPEND OSTREL_MAN_OUTPUTS ${Roff})
    install(FILES ${Roff} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  add_custom_target(ostrel_man_pages ALL DEPENDS ${OSTREL_MAN_OUTPUTS})
elseif(OSTREL_MAN_PAGES AND OSTREL_DEB_PACKAGE)
  message(FATAL_ERROR "scdoc and gzip (Debian packages scdoc and gzip) are needed for the package's manual pages")
elseif(OSTREL_MAN_PAGES)
  message(STATUS "scdoc not found (Debian package scdoc): the manual pages are neither built nor installed")
endif()
