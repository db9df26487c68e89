# Run by CPack on the staged files before it packs them (CPACK_PRE_BUILD_SCRIPTS),
# as Debian's own packaging does: each program's debug information goes into
# a file named by its build ID, the program is stripped (of its symbols, its
# debug sections and the compiler's .comment, which nothing reads at run time)
# and keeps a link to that file, and the files make up the package tql-dbgsym,
# written beside tql's own as tql-dbgsym_VERSION_ARCH.ddeb. A build without
# debug information (Release) gets the stripped programs and no .ddeb.

find_program(tql_objcopy objcopy REQUIRED)
find_program(tql_readelf readelf REQUIRED)
find_program(tql_dpkg dpkg REQUIRED)
find_program(tql_dpkg_deb dpkg-deb REQUIRED)

function(tql_run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${err}")
  endif()
  set(tql_out "${out}" PARENT_SCOPE)
endfunction()

set(package ${CPACK_PACKAGE_NAME}-dbgsym)
set(version ${CPACK_PACKAGE_VERSION})
set(root ${CPACK_TOPLEVEL_DIRECTORY}/${package})
file(REMOVE_RECURSE ${root})
file(GLOB ddebs ${CPACK_PACKAGE_DIRECTORY}/${package}_*.ddeb)
if(ddebs)
  file(REMOVE ${ddebs})
endif()

file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*)
if(NOT programs)
  message(FATAL_ERROR "no programs under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
set(build_ids "")
set(debug_files "")
foreach(program IN LISTS programs)
  tql_run(env LC_ALL=C ${tql_readelf} --notes --section-headers ${program})
  if(NOT tql_out MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${program} has no build ID")
  endif()
  set(build_id ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
  set(debug_dir usr/lib/debug/.build-id/${CMAKE_MATCH_1})
  set(debug_file ${debug_dir}/${CMAKE_MATCH_2}.debug)
  if(tql_out MATCHES "\\.debug_info")
    file(MAKE_DIRECTORY ${root}/${debug_dir})
    tql_run(${tql_objcopy} --only-keep-debug --compress-debug-sections ${program} ${root}/${debug_file})
    file(CHMOD ${root}/${debug_file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND build_ids ${build_id})
    list(APPEND debug_files ${debug_file})
  endif()
  tql_run(${tql_objcopy} --strip-all --remove-section=.comment --remove-section=.note ${program})
  if(EXISTS ${root}/${debug_file})
    tql_run(${tql_objcopy} --add-gnu-debuglink=${root}/${debug_file} ${program})
  endif()
endforeach()
if(NOT debug_files)
  message(STATUS "The build has no debug information: no ${package}")
  return()
endif()

# The package's control files, as dh_gencontrol writes them for a debug package.
tql_run(${tql_dpkg} --print-architecture)
string(STRIP "${tql_out}" arch)
set(md5sums "")
set(bytes 0)
foreach(debug_file IN LISTS debug_files)
  file(MD5 ${root}/${debug_file} sum)
  string(APPEND md5sums "${sum}  ${debug_file}\n")
  file(SIZE ${root}/${debug_file} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR kilobytes "(${bytes} + 1023) / 1024")
list(JOIN build_ids " " build_ids)
file(MAKE_DIRECTORY ${root}/DEBIAN ${root}/usr/share/doc)
file(CREATE_LINK ${CPACK_PACKAGE_NAME} ${root}/usr/share/doc/${package} SYMBOLIC)
file(WRITE ${root}/DEBIAN/md5sums "${md5sums}")
file(WRITE ${root}/DEBIAN/control
"Package: ${package}
Source: ${CPACK_PACKAGE_NAME}
Version: ${version}
Auto-Built-Package: debug-symbols
Architecture: ${arch}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Installed-Size: ${kilobytes}
Depends: ${CPACK_PACKAGE_NAME} (= ${version})
Section: debug
Priority: optional
Description: debug symbols for ${CPACK_PACKAGE_NAME}
Build-Ids: ${build_ids}
")
file(GLOB_RECURSE dirs LIST_DIRECTORIES true ${root}/*)
foreach(path IN LISTS dirs)
  if(IS_DIRECTORY ${path} AND NOT IS_SYMLINK ${path})
    file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
file(CHMOD ${root} ${root}/DEBIAN/control ${root}/DEBIAN/md5sums
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(ddeb ${CPACK_PACKAGE_DIRECTORY}/${package}_${version}_${arch}.ddeb)
tql_run(${tql_dpkg_deb} --root-owner-group -Zxz --build ${root} ${ddeb})
message(STATUS "- package: ${ddeb} generated.")
