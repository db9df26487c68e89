# Each layer is a library whose headers are reachable only as "<layer>/file.hpp"
# through an include root that holds that one layer. A target therefore sees the
# headers of the layers it links and no others: an include that points the wrong
# way fails to build.

set(TQL_WARNINGS -Wall -Wextra -Wpedantic)
# GCC 12 at -O3 reports overlapping copies inside std::string that cannot
# happen (GCC bug 105651); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TQL_WARNINGS -Wno-restrict)
endif()
if(TQL_WERROR)
  list(APPEND TQL_WARNINGS -Werror)
endif()

if(TQL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TQL_FUZZ)
  # Coverage for the fuzzer in every library it reaches; the fuzz targets add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

set(TQL_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

function(tql_layer_root layer)
  set(root ${TQL_INCLUDE_ROOTS}/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  set(TQL_ROOT_${layer} ${root} PARENT_SCOPE)
endfunction()

# tql_layer(<layer> SOURCES ... DEPS <layers or libraries> ...)
# Makes the library tql_<layer>.
function(tql_layer layer)
  cmake_parse_arguments(L "" "" "SOURCES;DEPS" ${ARGN})
  tql_layer_root(${layer})
  if(NOT L_SOURCES)
    # A layer with no code yet still builds, so that everything above it links.
    set(L_SOURCES ${CMAKE_BINARY_DIR}/empty_${layer}.cpp)
    file(WRITE ${L_SOURCES} "// no sources yet\n")
  endif()
  add_library(tql_${layer} STATIC ${L_SOURCES})
  target_include_directories(tql_${layer} PUBLIC ${TQL_ROOT_${layer}})
  target_compile_options(tql_${layer} PRIVATE ${TQL_WARNINGS})
  foreach(dep IN LISTS L_DEPS)
    if(TARGET tql_${dep})
      target_link_libraries(tql_${layer} PUBLIC tql_${dep})
    else()
      target_link_libraries(tql_${layer} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# tql_warnings(<target>): the project's warning set on a non-layer target.
function(tql_warnings target)
  target_compile_options(${target} PRIVATE ${TQL_WARNINGS})
endfunction()
