# Installs this build's library (its runtime and Development components) into
# an empty PREFIX, for the consumer that finds it there.
#
#   cmake -DBINARY_DIR=... -DPREFIX=... [-DCONFIG=...] -P InstallLibrary.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

file(REMOVE_RECURSE ${PREFIX})
set(config)
if(CONFIG)
    set(config --config ${CONFIG})
endif()
foreach(component RuntimeOutlineCore RuntimeSearchTreeview Development)
    run(${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${PREFIX} --component ${component} ${config})
endforeach()

foreach(expected include/Zelm/SearchTreeview/zelmSearchTreeview.h include/Zelm/OutlineCore/Version.h)
    if(NOT EXISTS ${PREFIX}/${expected})
        message(FATAL_ERROR "${expected} was not installed")
    endif()
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(FILTER files EXCLUDE REGEX "^(include/Zelm/|lib/|share/doc/)")
if(files)
    message(FATAL_ERROR "the library's install holds more than headers, libraries and their documents: ${files}")
endif()
