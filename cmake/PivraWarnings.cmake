# pivra_warnings(target): the project's warning set, errors when PIVRA_WERROR is on.
function(pivra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    -Wnon-virtual-dtor -Woverloaded-virtual -Wno-deprecated-declarations)
  # clang (the fuzz build) knows no -Wshadow=local.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
  endif()
  if(PIVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
