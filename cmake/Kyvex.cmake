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
  target_precompile_headers(kyvex_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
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
  add_executable(${target} ${sources})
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
  # Test files compiled four to a unit share their engine and GoogleTest
  # template instances: a third less to compile.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
