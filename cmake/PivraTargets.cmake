# pivra_glob_sources(var dir): every .cpp and .h below dir, re-read when files come and go.
function(pivra_glob_sources var dir)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${var} ${_files} PARENT_SCOPE)
endfunction()
