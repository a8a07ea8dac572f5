# pivra_warnings(target): the project's warning set, errors when PIVRA_WERROR is on.
function(pivra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Woverloaded-virtual -Wno-deprecated-declarations)
  if(PIVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
