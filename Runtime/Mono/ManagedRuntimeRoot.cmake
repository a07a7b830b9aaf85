# Makes a "Managed" folder a complete root for the embedded runtime, which
# is started with that folder as both its assembly root and its
# configuration folder. Run as a script:
#
#   cmake -DMANAGED_DIR=<folder> -DCLASSLIB_DIR=/usr/lib/mono/4.5
#         -DGAC_DIR=/usr/lib/mono/gac -DCONFIG_FILE=/etc/mono/config
#         -DMACHINE_CONFIG=/etc/mono/4.5/machine.config -DNATIVE_DIR=/usr/lib
#         -P ManagedRuntimeRoot.cmake
#
# It links from the system:
#   mono/4.5/*.dll         the class library scripts use: mscorlib, System and
#                          System.Core
#   mono/4.5/machine.config  the runtime's machine configuration
#   mono/gac               the assembly cache, where references such as
#                          "System, Version=4.0.0.0" are resolved
#   mono/config            the dll map ("System.Native" and the other native
#                          helpers of the class library), copied from the
#                          system's with "$mono_libdir" (which the runtime
#                          would resolve beside the root) made the system's
#                          library folder
# Existing links and the copy are replaced, so the folder follows the system's files.

foreach(required MANAGED_DIR CLASSLIB_DIR GAC_DIR CONFIG_FILE MACHINE_CONFIG NATIVE_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "ManagedRuntimeRoot.cmake needs -D${required}=...")
  endif()
endforeach()

function(link_into target link)
  file(REMOVE ${link})
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

set(version_dir ${MANAGED_DIR}/mono/4.5)
# Made afresh: an earlier build may have linked the whole folder or more files.
file(REMOVE_RECURSE ${version_dir})
file(MAKE_DIRECTORY ${version_dir})
foreach(assembly mscorlib.dll System.dll System.Core.dll)
  link_into(${CLASSLIB_DIR}/${assembly} ${version_dir}/${assembly})
endforeach()
link_into(${MACHINE_CONFIG} ${version_dir}/machine.config)
link_into(${GAC_DIR} ${MANAGED_DIR}/mono/gac)
file(READ ${CONFIG_FILE} configuration)
string(REPLACE "$mono_libdir" "${NATIVE_DIR}" configuration "${configuration}")
file(REMOVE ${MANAGED_DIR}/mono/config)
file(WRITE ${MANAGED_DIR}/mono/config "${configuration}")
