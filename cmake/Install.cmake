# What `cmake --install build` puts where (under /usr/local unless
# CMAKE_INSTALL_PREFIX says otherwise), and the Debian package made of the same
# files: `cpack -G DEB` in the build directory installs them under /usr.
include(GNUInstallDirs)
# Whatever the umask of whoever installs or packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS tql tqlimport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages are kept as man source in docs/ and installed compressed, as
# Debian keeps them; -n leaves the time out, so the same page gives the same bytes.
find_program(TQL_GZIP gzip REQUIRED)
set(tql_man_pages "")
foreach(page IN ITEMS tql.1 tqlimport.1)
  set(copy ${CMAKE_BINARY_DIR}/man/${page})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/${page} ${copy}
    COMMAND ${TQL_GZIP} -9nf ${copy}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND tql_man_pages ${copy}.gz)
endforeach()
add_custom_target(tql_man_pages ALL DEPENDS ${tql_man_pages})
install(FILES ${tql_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md docs/keys.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The sample class is read-only where it is installed: a teacher copies it and
# works on the copy, so nobody's practice ends up in everybody's sample.
install(FILES samples/sample.tql samples/sample.tqn
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tql/samples
        PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)

# ---------------------------------------------------------------- the package

set(TQL_PACKAGE_MAINTAINER "tql maintainers <tql@localhost>" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tql)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TQL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teacher's gradebook for the terminal")
# The long description as Debian shows it: lines of at most 80 columns, and an
# empty line between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION
"tql keeps one class per gradebook file: up to 2000 students and up to
300 score columns. The teacher types scores in a full-screen grid,
averages them four ways, drops low and high scores, sorts the roster,
keeps notes and protects the file with a password. tqlimport builds a
gradebook from a class list kept in a plain text file or exported as CSV.

The gradebook files are DOS text files (CR LF, code page 437), so they
move unchanged between a DOS machine and this one.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the shared libraries the programs link, as dpkg-shlibdeps finds them,
# and the font reports as PDF are drawn in. Recommends: the spooler LPT1 prints
# through unless the teacher names another.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
include(CPack)
