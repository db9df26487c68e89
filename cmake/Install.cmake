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

# The sample class belongs to root like every installed file, so a teacher
# copies it and works on the copy: nobody's practice ends up in everybody's sample.
install(FILES samples/sample.tql samples/sample.tqn
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tql/samples
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# ---------------------------------------------------------------- the package

# The address the project's commits are made under; TQL_PACKAGE_MAINTAINER in
# the environment or on the cmake command line names another.
if(DEFINED ENV{TQL_PACKAGE_MAINTAINER})
  set(tql_default_maintainer "$ENV{TQL_PACKAGE_MAINTAINER}")
else()
  set(tql_default_maintainer "tql maintainers <maintainers@users.noreply.c-seed-c49da552.example>")
endif()
set(TQL_PACKAGE_MAINTAINER "${tql_default_maintainer}" CACHE STRING
    "The Maintainer field of the Debian package, and the changelog's signer")
# A build tree configured before the project had an address still holds the
# old stand-in, which no mail reaches.
if(TQL_PACKAGE_MAINTAINER STREQUAL "tql maintainers <tql@localhost>")
  set_property(CACHE TQL_PACKAGE_MAINTAINER PROPERTY VALUE "${tql_default_maintainer}")
endif()

# The licence, as Debian's machine-readable copyright file: the text of LICENSE
# indented by one blank, its empty lines written as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE tql_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" tql_holder "${tql_license}")
set(tql_holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" tql_license "${tql_license}")
string(REGEX REPLACE "\n\n" "\n.\n" tql_license "${tql_license}")
string(REGEX REPLACE "\n" "\n " tql_license "${tql_license}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)

# The changelog Debian asks of a native package: one entry for this version,
# dated by the last commit (or SOURCE_DATE_EPOCH), so the same tree gives the
# same package.
# string(TIMESTAMP) gives the time SOURCE_DATE_EPOCH names, when it names one.
set(tql_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT tql_saved_epoch)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE tql_commit_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
    set(ENV{SOURCE_DATE_EPOCH} "${tql_commit_epoch}")
  endif()
endif()
string(TIMESTAMP tql_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${tql_saved_epoch}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${TQL_GZIP} -9nkf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(tql_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
# The programs go in stripped, their debug symbols into tql-dbgsym (a .ddeb
# beside the .deb, installed under /usr/lib/debug by build ID).
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageDebugSymbols.cmake)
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
