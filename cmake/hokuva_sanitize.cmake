# HOKUVA_SANITIZE: a list of sanitizers the whole tree is built with, as
# clang or GCC spell them ("address;undefined", or "thread"). Every fault
# aborts, so a report fails the test it came from.
set(HOKUVA_SANITIZE "" CACHE STRING "Sanitizers for the whole tree, e.g. address;undefined or thread")
if(HOKUVA_SANITIZE)
  list(JOIN HOKUVA_SANITIZE "," hokuva_sanitizers)
  add_compile_options(-fsanitize=${hokuva_sanitizers} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${hokuva_sanitizers})
  # A sanitizer's own checks stand in for the address-space caps of some tests.
  add_compile_definitions(HOKUVA_SANITIZED=1)
endif()

# HOKUVA_FUZZ: the fuzz targets become libFuzzer programs (clang only); every
# library is built with the coverage they are guided by.
option(HOKUVA_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)
if(HOKUVA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
