# pivra_thrift_sources(target idl service...): generates the C++ code of a Thrift IDL at build time
# and builds it into target. The code lands in <build>/generated/<folder of the IDL below the
# platform folder>, so it is included as "veskara/thrift/<service>.h".
#
# Thrift 0.17 writes <name>_types.cpp only when the IDL declares types, so a service-only IDL gives
# <service>.cpp/.h and <name>_types.h. cob_style adds the asynchronous (continuation) client and
# server interface beside the plain client and processor; no_skeleton leaves out the sample servers.
find_program(PIVRA_THRIFT_EXECUTABLE thrift REQUIRED)

function(pivra_thrift_sources target idl)
  get_filename_component(_idl ${idl} ABSOLUTE)
  get_filename_component(_name ${_idl} NAME_WE)
  get_filename_component(_idl_dir ${_idl} DIRECTORY)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/platform ${_idl_dir})
  set(_root ${CMAKE_BINARY_DIR}/generated)
  set(_out ${_root}/${_rel})

  set(_sources)
  set(_headers ${_out}/${_name}_types.h)
  foreach(_service ${ARGN})
    list(APPEND _sources ${_out}/${_service}.cpp)
    list(APPEND _headers ${_out}/${_service}.h)
  endforeach()

  add_custom_command(
    OUTPUT ${_sources} ${_headers}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
    COMMAND ${PIVRA_THRIFT_EXECUTABLE} --gen cpp:cob_style,no_skeleton -out ${_out} ${_idl}
    DEPENDS ${_idl}
    COMMENT "Generating Thrift code of ${_name}"
    VERBATIM)

  # Generated code is not ours to keep warning-free; our own code sees its headers as system ones.
  set_source_files_properties(${_sources} ${_headers} PROPERTIES
    GENERATED TRUE SKIP_AUTOMOC TRUE SKIP_AUTOUIC TRUE COMPILE_OPTIONS "-w")
  target_sources(${target} PRIVATE ${_sources} ${_headers})
  target_include_directories(${target} SYSTEM PUBLIC $<BUILD_INTERFACE:${_root}>)
  install(FILES ${_headers} DESTINATION ${PIVRA_INSTALL_INCLUDEDIR}/${_rel})
endfunction()
