# Every program and library is built hardened, as Debian builds its packages:
# a stack protector on functions with arrays or address-taken locals, checked
# string and memory calls, position-independent executables (so the loader can
# place them anywhere), and a read-only relocation table resolved at start-up.

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# The checked calls need the optimiser to know the buffers' sizes (glibc warns
# without it), and the sanitizers check the same calls their own way.
if(NOT TQL_SANITIZE AND NOT TQL_FUZZ)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
