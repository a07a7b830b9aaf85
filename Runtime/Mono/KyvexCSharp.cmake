# Building C# assemblies with mcs and staging them in the build's "Managed"
# folder, the folder the embedded runtime is started with.
#
# kyvex_csharp_assembly(<Name> SOURCES <.cs...> [REFERENCES <Names...>]
#                       [FLAGS <mcs flags...>])
#   Compiles the sources into ${KYVEX_MANAGED_DIR}/<Name>.dll under the
#   target kyvex_cs_<Name>. A reference names another assembly made by this
#   function (it may be declared in a folder configured later).
#
# The managed folder also gets mono/4.5, a link to the system's class
# library, because the runtime looks for mscorlib relative to it.

set(KYVEX_MANAGED_DIR ${CMAKE_BINARY_DIR}/Managed)
find_program(KYVEX_MCS mcs REQUIRED)
find_path(KYVEX_MONO_CLASSLIB_DIR mscorlib.dll PATHS /usr/lib/mono/4.5 NO_DEFAULT_PATH REQUIRED)

if(NOT TARGET kyvex_managed_classlib)
  # A stamp beside the link: the build tool would make a declared output's
  # folder itself, which would stand in the link's way.
  set(stamp ${KYVEX_MANAGED_DIR}/mono/classlib.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KYVEX_MANAGED_DIR}/mono
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${KYVEX_MONO_CLASSLIB_DIR} ${KYVEX_MANAGED_DIR}/mono/4.5
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    COMMENT "Linking the class library into ${KYVEX_MANAGED_DIR}")
  add_custom_target(kyvex_managed_classlib ALL DEPENDS ${stamp})
endif()

function(kyvex_csharp_assembly name)
  cmake_parse_arguments(ARG "" "" "SOURCES;REFERENCES;FLAGS" ${ARGN})
  set(out ${KYVEX_MANAGED_DIR}/${name}.dll)
  set(refs "")
  set(ref_files "")
  foreach(ref IN LISTS ARG_REFERENCES)
    list(APPEND refs -r:${KYVEX_MANAGED_DIR}/${ref}.dll)
    list(APPEND ref_files ${KYVEX_MANAGED_DIR}/${ref}.dll)
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KYVEX_MANAGED_DIR}
    COMMAND ${KYVEX_MCS} -langversion:7.2 -target:library -nologo -debug
            -out:${out} ${refs} ${ARG_FLAGS} ${ARG_SOURCES}
    DEPENDS ${ARG_SOURCES} ${ref_files}
    COMMENT "Compiling C# assembly ${name}.dll"
    VERBATIM)
  add_custom_target(kyvex_cs_${name} ALL DEPENDS ${out})
  add_dependencies(kyvex_cs_${name} kyvex_managed_classlib)
  foreach(ref IN LISTS ARG_REFERENCES)
    add_dependencies(kyvex_cs_${name} kyvex_cs_${ref})
  endforeach()
endfunction()
