# tql_version: the generated header "version/version.hpp" (tql::kVersion), kept
# in an include root of its own like every layer.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.hpp.in
               ${TQL_INCLUDE_ROOTS}/version/version/version.hpp @ONLY)
add_library(tql_version INTERFACE)
target_include_directories(tql_version INTERFACE ${TQL_INCLUDE_ROOTS}/version)
