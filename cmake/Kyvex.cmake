# Helpers every folder uses to declare itself.
#
# kyvex_library(<target> [DEPS <targets or libs>...] [PRIVATE_DEPS ...]
#               [EXCLUDE_DIRS <subfolders>...])
#   A static library from every .cpp/.c under the calling folder, except
#   those under a Tests/ folder or a listed subfolder (a library of its own). The folder's parent of Runtime/ etc. is on
#   the include path, so headers are included as "Runtime/Foundation/X.h".
#
# kyvex_tests(<target> [DEPS ...] [SOURCES ...])
#   One GoogleTest executable from every .cpp under the folder's Tests/,
#   registered with CTest as a single test (one process per subsystem, so
#   process-wide runtimes start once). OWN_MAIN: the tests bring their own
#   main() instead of GoogleTest's. EXCLUDE: a regex of test sources that
#   belong to another executable of the folder.

# kyvex_path_definition(<target> <NAME> <path>)
#   Defines NAME for the target's sources as a string literal holding the path
#   relative to the build folder (resolved at run time by BuildTreePath()). A
#   compile command with no absolute path in it is the same in every clone, so
#   all clones share one compiler cache. A generator expression may follow the
#   folder part ("lib/$<TARGET_FILE_NAME:...>"): it is kept as it is.
function(kyvex_path_definition target name path)
  if(IS_ABSOLUTE "${path}")
    file(RELATIVE_PATH path ${CMAKE_BINARY_DIR} ${path})
  endif()
  target_compile_definitions(${target} PRIVATE ${name}="${path}")
endfunction()

function(kyvex_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/Tests/")
  foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/Fuzz/")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads PRIVATE ${ARG_PRIVATE_DEPS})
  kyvex_library_pch()
  target_precompile_headers(${target} REUSE_FROM kyvex_library_pch)
  set_property(GLOBAL APPEND PROPERTY KYVEX_PCH_LIBRARIES ${target})
  # GCC 12 loses the standard headers' system-header silence when they come
  # from a precompiled header, and then reports std::string's own inlined
  # copies (a string built from a literal plus another) as out of bounds.
  target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  set(c_sources ${sources})
  list(FILTER c_sources INCLUDE REGEX "\\.c$")
  if(c_sources)
    set_source_files_properties(${c_sources} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# The one precompiled header every library reuses: the standard library's
# most used headers (cmake/LibraryPrecompiled.h), which are most of a library
# file's compile time. It holds standard headers only, so it reaches into no
# library of ours (a kit includes no engine header) and no engine change
# rebuilds it.
# Writes the arguments, joined, into PATH at configure time, but only when
# they differ from what PATH holds: a file that build steps depend on keeps
# its time stamp across configure runs, so those steps do not run again.
function(kyvex_write_if_changed path)
  set(content "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 1 ${last})
    string(APPEND content "${ARGV${i}}")
  endforeach()
  if(EXISTS ${path})
    file(READ ${path} held)
    if(held STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

function(kyvex_library_pch)
  if(TARGET kyvex_library_pch)
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/kyvex_library_pch.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "int kyvex_library_pch_stub;\n")
  endif()
  add_library(kyvex_library_pch OBJECT EXCLUDE_FROM_ALL ${stub})
  target_link_libraries(kyvex_library_pch PRIVATE Threads::Threads)
  target_precompile_headers(kyvex_library_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/LibraryPrecompiled.h)
endfunction()

# A precompiled header carries the code-generation options it was made with
# (GCC then fuses floating-point operations in a file compiled with
# -ffp-contract=off), so a library or a source that sets code-generation
# options of its own ("-f...") parses the standard headers itself. Called once
# every folder has declared its targets.
function(kyvex_keep_own_code_generation_options)
  get_target_property(shared kyvex_library_pch COMPILE_OPTIONS)
  get_property(libraries GLOBAL PROPERTY KYVEX_PCH_LIBRARIES)
  foreach(target IN LISTS libraries)
    get_target_property(options ${target} COMPILE_OPTIONS)
    kyvex_own_code_generation_options(target_own "${options}" "${shared}")
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      get_source_file_property(options ${source} DIRECTORY ${folder} COMPILE_OPTIONS)
      kyvex_own_code_generation_options(own "${options}" "")
      if(own OR target_own)
        set_source_files_properties(${source} DIRECTORY ${folder} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# Library files compiled eight to a unit, per folder: each unit parses the
# engine headers its files share once, which is most of a library file's
# compile time. Like the test units, a unit includes its files by their path
# in the checkout, so its text is the same in every clone and hits the shared
# compiler cache. A file stays on its own when it has compile options,
# definitions or include folders of its own, parses its own headers (no
# precompiled header), lies outside the checkout or in the build folder, is C,
# or is marked SKIP_UNITY_BUILD_INCLUSION (names it defines clash with a
# neighbour's). Called once every folder has declared its targets, after
# kyvex_keep_own_code_generation_options.
function(kyvex_library_units)
  get_property(libraries GLOBAL PROPERTY KYVEX_PCH_LIBRARIES)
  foreach(target IN LISTS libraries)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(binary ${target} BINARY_DIR)
    set(alone)
    set(grouped)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} OUTPUT_VARIABLE full)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${full}" NORMALIZE in_checkout)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${full}" NORMALIZE in_build)
      set(own OFF)
      foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                       SKIP_PRECOMPILE_HEADERS SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(value ${source} DIRECTORY ${folder} ${property})
        if(value)
          set(own ON)
        endif()
      endforeach()
      if(own OR NOT in_checkout OR in_build OR NOT full MATCHES "\\.cpp$")
        list(APPEND alone ${source})
      else()
        list(APPEND grouped ${full})
      endif()
    endforeach()
    kyvex_folder_units(units ${target} ${binary} ${grouped})
    set_property(TARGET ${target} PROPERTY SOURCES ${alone} ${units})
  endforeach()
endfunction()

# kyvex_compile_alone(<files>...)
#   Keeps the calling folder's files out of the library units: names they
#   define at file scope clash with those of a file beside them.
function(kyvex_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Writes the units of <files> (absolute paths in the checkout), up to eight
# files of one folder each, and returns their paths; a folder with a single
# file keeps the file itself.
function(kyvex_folder_units out target binary)
  set(units)
  set(text "")
  set(count 0)
  set(index 0)
  set(last_dir "")
  set(first "")
  list(SORT ARGN)
  foreach(full IN LISTS ARGN ITEMS "<end>")
    set(dir "")
    if(NOT full STREQUAL "<end>")
      cmake_path(GET full PARENT_PATH dir)
    endif()
    if(count GREATER 0 AND (count EQUAL 8 OR NOT dir STREQUAL last_dir))
      if(count EQUAL 1)
        list(APPEND units ${first})
      else()
        set(unit ${binary}/LibraryUnits/${target}_${index}.cpp)
        file(CONFIGURE OUTPUT ${unit} CONTENT "/* generated: library files compiled as one unit */\n${text}" @ONLY)
        list(APPEND units ${unit})
        math(EXPR index "${index} + 1")
      endif()
      set(text "")
      set(count 0)
    endif()
    if(full STREQUAL "<end>")
      break()
    endif()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${full})
    string(APPEND text "#include \"${relative}\"\n")
    if(count EQUAL 0)
      set(first ${full})
    endif()
    math(EXPR count "${count} + 1")
    set(last_dir ${dir})
  endforeach()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# Sets <out> to the "-f" options of <options> that <shared> lacks.
function(kyvex_own_code_generation_options out options shared)
  set(own)
  foreach(option IN LISTS options)
    if(option MATCHES "^-f" AND NOT option IN_LIST shared)
      list(APPEND own ${option})
    endif()
  endforeach()
  set(${out} "${own}" PARENT_SCOPE)
endfunction()

# The one precompiled GoogleTest header every test executable reuses. It is
# made by an executable of its own so that it is built with exactly the
# options of the test executables.
function(kyvex_test_pch)
  if(TARGET kyvex_test_pch)
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/kyvex_test_pch.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "int main() { return 0; }\n")
  endif()
  add_executable(kyvex_test_pch EXCLUDE_FROM_ALL ${stub})
  target_link_libraries(kyvex_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
  target_compile_options(kyvex_test_pch PRIVATE ${KYVEX_TEST_OPTIMIZATION})
  target_precompile_headers(kyvex_test_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/LibraryPrecompiled.h <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# kyvex_test_units(<out var> <target> <sources>...)
#   Test files compiled eight to a unit share their engine and GoogleTest
#   template instances and map the precompiled test header once: a third
#   less to compile than one file a unit, and an eighth less than four files
#   a unit. File-scope names must then differ between the test files of one
#   folder (anonymous namespaces merge in a unit). Each unit includes its files
#   by their path in the checkout, never an absolute one, so that a unit's
#   text and compile command are the same in every clone and hit the shared
#   compiler cache (a unit that named /some/clone/... would miss in every
#   other clone). Files outside the checkout are compiled on their own.
function(kyvex_test_units out target)
  set(units)
  set(text "")
  set(count 0)
  set(index 0)
  list(REMOVE_DUPLICATES ARGN)
  foreach(source IN LISTS ARGN)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${source}" NORMALIZE in_checkout)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${source}" NORMALIZE in_build)
    if(NOT in_checkout OR in_build)
      list(APPEND units ${source})
      continue()
    endif()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL 8)
      kyvex_write_test_unit(${target} ${index} "${text}" unit)
      list(APPEND units ${unit})
      set(text "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    kyvex_write_test_unit(${target} ${index} "${text}" unit)
    list(APPEND units ${unit})
  endif()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# Writes one unit file (only when its text changed, so that a configure run
# rebuilds nothing) and returns its path.
function(kyvex_write_test_unit target index text out)
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/Units/${target}_${index}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "/* generated: test files compiled as one unit */\n${text}" @ONLY)
  set(${out} ${unit} PARENT_SCOPE)
endfunction()

function(kyvex_tests target)
  cmake_parse_arguments(ARG "OWN_MAIN" "EXCLUDE" "DEPS;SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  list(APPEND sources ${ARG_SOURCES})
  if(NOT sources)
    return()
  endif()
  kyvex_test_units(units ${target} ${sources})
  add_executable(${target} ${units})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  # Test code needs no heavy optimisation (see KYVEX_TEST_OPTIMIZATION).
  # Fixtures in anonymous namespaces are fine in a unity unit.
  target_compile_options(${target} PRIVATE ${KYVEX_TEST_OPTIMIZATION} -Wno-subobject-linkage)
  # GoogleTest's headers dominate a test file's compile time: parse them once
  # for all test executables.
  kyvex_test_pch()
  target_precompile_headers(${target} REUSE_FROM kyvex_test_pch)
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
