# The Debian package (scripts/package.sh): cpack -G DEB in the build folder. One package,
# ravelstow, holds both programs; its dependencies are read from the linked libraries
# (dpkg-shlibdeps) plus the Qt platform plugins, which the windows load at run time.
find_program(GZIP_FOR_PACKAGE gzip REQUIRED)
set(RAVELSTOW_PACKAGE_DOC ${CMAKE_INSTALL_DATADIR}/doc/ravelstow)
# The Debian changelog, compressed as policy asks (-n: no name or time in it, so the package
# is reproducible).
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND ${GZIP_FOR_PACKAGE} -9nc ${CMAKE_CURRENT_LIST_DIR}/changelog > ${changelog}
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
                   COMMENT "Compressing the package's changelog")
add_custom_target(package_changelog ALL DEPENDS ${changelog})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog} DESTINATION ${RAVELSTOW_PACKAGE_DOC})
# The lintian tags the note of scripts/package.sh explains.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ravelstow)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravelstow)
set(CPACK_PACKAGE_VENDOR "The Ravelstow developers")
set(CPACK_PACKAGE_CONTACT "The Ravelstow developers <maintainers@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "groundwater model archive builder and CSDGM metadata editor")
# The extended description, one line of the control file each (at most 80 characters).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Two desktop programs for groundwater modellers preparing a data release."
       "Ravelstow lays out a model archive in a fixed folder layout, copies the"
       "model files, packs the folders into zip files, writes a readme with a"
       "description of every file and lists every downloadable file in the CSDGM"
       "metadata record. Quenmark edits FGDC CSDGM metadata records; Ravelstow"
       "embeds the same editor. Both programs also run every command of their"
       "windows as subcommands, for scripts.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/ravelstow/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
