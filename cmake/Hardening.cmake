# The hardening every Debian program is built with: position-independent executables,
# fortified C library calls, a stack protector, and relocations made read-only and resolved
# at start (full RELRO). Sanitizer and fuzzing builds keep their own instrumentation.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
if(NOT TAVRIN_SANITIZE AND NOT TAVRIN_FUZZ)
  # Fortification needs the optimiser: not in Debug builds.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro,-z,now)
