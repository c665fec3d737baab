# Builds the example the way a program outside this project would, then
# checks what was built and installed, and runs it offscreen.
#
#   cmake -DMODE=subdirectory|package -DEXAMPLE_DIR=... -DWORK_DIR=...
#         [-DSOURCE_DIR=...] [-DPREFIX=...] -DCHECK_SOURCE=... -DCHECK_INCLUDE=...
#         -DGENERATOR=... -DCXX_COMPILER=... [-DCXX_FLAGS=...]
#         [-DSHARED_LIBRARY=<SONAME>] -P BuildConsumer.cmake
#
# subdirectory: the example adds the library's source tree (SOURCE_DIR) with
#   add_subdirectory, in a project that asks for C++17; the library's targets
#   must raise that to C++20, and nothing of the program, the tests or the
#   benchmark may be built or installed.
# package: the example finds the library installed under PREFIX; with
#   SHARED_LIBRARY, the program must link that shared library.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

set(build ${WORK_DIR}/build)
set(installed ${WORK_DIR}/install)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

set(options
    -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    -DCMAKE_BUILD_TYPE=
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    -DCMAKE_PROJECT_SearchBoxExample_INCLUDE=${CHECK_INCLUDE}
    -DZELM_CONSUMER_CHECK_SOURCE=${CHECK_SOURCE})
if(MODE STREQUAL "subdirectory")
    list(APPEND options -DZELM_SOURCE_DIR=${SOURCE_DIR} -DCMAKE_CXX_STANDARD=17)
elseif(MODE STREQUAL "package")
    list(APPEND options -DCMAKE_PREFIX_PATH=${PREFIX})
else()
    message(FATAL_ERROR "MODE must be subdirectory or package, not \"${MODE}\"")
endif()

run(${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${build} ${options})
run(${CMAKE_COMMAND} --build ${build} --parallel 4)
run(${CMAKE_COMMAND} --install ${build} --prefix ${installed})

# The example compiles in C++20, whatever its project asked for.
file(READ ${build}/compile_commands.json commands)
if(NOT commands MATCHES "-std=[a-z]+\\+\\+20[^\n]*examples/searchbox/main\\.cpp")
    message(FATAL_ERROR "the example's main.cpp was not compiled as C++20:\n${commands}")
endif()

if(MODE STREQUAL "subdirectory")
    # The library's folder in the build holds no program, tests or benchmark.
    foreach(folder app tests bench)
        if(EXISTS ${build}/zelm/${folder})
            message(FATAL_ERROR "add_subdirectory configured the library's ${folder}/")
        endif()
    endforeach()
    file(GLOB_RECURSE built LIST_DIRECTORIES false RELATIVE ${build} ${build}/*)
    list(FILTER built INCLUDE REGEX "(^|/)(quorvel|tst_[^/]*|bench_[^/]*|core_[^/.]*|widget_[^/.]*)$")
    if(built)
        message(FATAL_ERROR "add_subdirectory built more than the library: ${built}")
    endif()
    execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} -N OUTPUT_VARIABLE tests)
    if(NOT tests MATCHES "Total Tests: 0")
        message(FATAL_ERROR "add_subdirectory registered tests:\n${tests}")
    endif()
endif()

# The consumer's own install puts its program there, and nothing else: no
# program, samples, desktop entry or icon of this project, and, as the
# library was not asked to install, no library either.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${installed} ${installed}/*)
if(NOT files STREQUAL "bin/searchbox")
    message(FATAL_ERROR "the consumer's install holds ${files}, not just bin/searchbox")
endif()

if(SHARED_LIBRARY)
    execute_process(COMMAND readelf -dW ${build}/searchbox OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT dynamic MATCHES "NEEDED[^\n]*\\[${SHARED_LIBRARY}\\]")
        message(FATAL_ERROR "searchbox does not link ${SHARED_LIBRARY}:\n${dynamic}")
    endif()
endif()

# Offscreen: the check shows a window and types into its search box; the
# example, given a file that does not exist, reports the library's error. Both
# run from the build, which finds shared libraries under the prefix.
run(${build}/consumer_check ${WORK_DIR})
execute_process(COMMAND ${build}/searchbox ${WORK_DIR}/missing.txt
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 1 OR NOT output MATCHES "Cannot open file \"[^\"]*missing\\.txt\"")
    message(FATAL_ERROR "searchbox with a missing file gave ${result}:\n${output}")
endif()
