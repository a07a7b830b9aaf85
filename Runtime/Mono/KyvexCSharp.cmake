# Building C# assemblies with mcs and staging them in the build's "Managed"
# folder, the folder the embedded runtime is started with.
#
# kyvex_csharp_assembly(<Name> SOURCES <.cs...> [REFERENCES <Names...>]
#                       [FLAGS <mcs flags...>] [OUTPUT_DIR <folder> TARGET <target>])
#   Compiles the sources into ${KYVEX_MANAGED_DIR}/<Name>.dll under the
#   target kyvex_cs_<Name>. A reference names another assembly made by this
#   function (it may be declared in a folder configured later), found in the
#   same folder. OUTPUT_DIR puts the assembly into another runtime root
#   (see kyvex_managed_runtime_root) under the target TARGET.
#
# kyvex_managed_runtime_root(<folder> <target>)
#   Makes the folder a runtime root of its own under the target.
#
# The managed folder is also a complete runtime root: the class library, the
# assembly cache, the runtime's configuration and dll map, and the native
# helpers the class library calls, linked from the system (see
# ManagedRuntimeRoot.cmake).

# The sample data folder's "Managed": the player runs it, the tests load from it.
set(KYVEX_MANAGED_DIR ${CMAKE_BINARY_DIR}/Data/Managed)
find_program(KYVEX_MCS mcs REQUIRED)
find_path(KYVEX_MONO_CLASSLIB_DIR mscorlib.dll PATHS /usr/lib/mono/4.5 NO_DEFAULT_PATH REQUIRED)
find_file(KYVEX_MONO_CONFIG config PATHS /etc/mono NO_DEFAULT_PATH REQUIRED)
find_file(KYVEX_MONO_MACHINE_CONFIG machine.config PATHS /etc/mono/4.5 NO_DEFAULT_PATH REQUIRED)
find_path(KYVEX_MONO_NATIVE_DIR libmono-native.so PATHS /usr/lib /usr/lib/x86_64-linux-gnu NO_DEFAULT_PATH REQUIRED)
get_filename_component(KYVEX_MONO_GAC_DIR ${KYVEX_MONO_CLASSLIB_DIR}/../gac ABSOLUTE)

function(kyvex_managed_runtime_root folder target)
  # A stamp beside the links: the build tool would make a declared output's
  # folder itself, which would stand in a link's way.
  set(stamp ${folder}/mono/runtime-root.stamp)
  set(script ${CMAKE_SOURCE_DIR}/Runtime/Mono/ManagedRuntimeRoot.cmake)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMANAGED_DIR=${folder} -DCLASSLIB_DIR=${KYVEX_MONO_CLASSLIB_DIR}
            -DGAC_DIR=${KYVEX_MONO_GAC_DIR} -DCONFIG_FILE=${KYVEX_MONO_CONFIG}
            -DMACHINE_CONFIG=${KYVEX_MONO_MACHINE_CONFIG} -DNATIVE_DIR=${KYVEX_MONO_NATIVE_DIR} -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${script} ${KYVEX_MONO_CONFIG}
    COMMENT "Making ${folder} a runtime root")
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

if(NOT TARGET kyvex_managed_classlib)
  kyvex_managed_runtime_root(${KYVEX_MANAGED_DIR} kyvex_managed_classlib)
endif()

function(kyvex_csharp_assembly name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;TARGET" "SOURCES;REFERENCES;FLAGS" ${ARGN})
  set(dir ${KYVEX_MANAGED_DIR})
  set(target kyvex_cs_${name})
  if(ARG_OUTPUT_DIR)
    set(dir ${ARG_OUTPUT_DIR})
    set(target ${ARG_TARGET})
  endif()
  set(out ${dir}/${name}.dll)
  set(refs "")
  set(ref_files "")
  foreach(ref IN LISTS ARG_REFERENCES)
    list(APPEND refs -r:${dir}/${ref}.dll)
    list(APPEND ref_files ${dir}/${ref}.dll)
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${KYVEX_MCS} -langversion:7.2 -target:library -nologo -debug
            -out:${out} ${refs} ${ARG_FLAGS} ${ARG_SOURCES}
    DEPENDS ${ARG_SOURCES} ${ref_files}
    COMMENT "Compiling C# assembly ${out}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
  if(NOT ARG_OUTPUT_DIR)
    add_dependencies(${target} kyvex_managed_classlib)
    foreach(ref IN LISTS ARG_REFERENCES)
      add_dependencies(${target} kyvex_cs_${ref})
    endforeach()
  endif()
endfunction()
