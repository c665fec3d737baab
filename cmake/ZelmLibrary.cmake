# zelm_add_library(<target> EXPORT_NAME <name> HEADER_DIR <Zelm/...>
#                  EXPORT_MACRO_BASE <BASE> PUBLIC_HEADERS <file>... SOURCES <file>...)
#
# One library of the outline unit: Zelm::<name> for its users, public headers
# under include/<HEADER_DIR> (everything else in the target's folder stays
# private), an export header <HEADER_DIR>/<name>Export.h with <BASE>_EXPORT,
# symbols hidden unless exported, shared or static by BUILD_SHARED_LIBS, and
# installed into the ZelmSearchTreeviewTargets export set: a shared library
# as Runtime<name> (its SONAME link with it) and its development link with
# the headers as Development; a static library as Development.
include(GenerateExportHeader)

# A library installed into a folder the system's linker searches itself
# needs no run path, and Debian's tools refuse one there.
set(ZELM_SYSTEM_LIBDIR OFF)
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    set(ZELM_SYSTEM_LIBDIR ON)
endif()

function(zelm_add_library target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "EXPORT_NAME;HEADER_DIR;EXPORT_MACRO_BASE"
        "PUBLIC_HEADERS;SOURCES")
    add_library(${target} ${ARG_SOURCES} ${ARG_PUBLIC_HEADERS})
    add_library(Zelm::${ARG_EXPORT_NAME} ALIAS ${target})

    set(generated ${CMAKE_CURRENT_BINARY_DIR}/include)
    set(export_header ${generated}/${ARG_HEADER_DIR}/${ARG_EXPORT_NAME}Export.h)
    # <BASE>_PRIVATE_EXPORT marks what only this project's tests and
    # benchmark reach: exported in a build with ZELM_TEST_EXPORTS on, hidden
    # in one that packages or installs the library for others.
    set(private_export_content
"#ifdef ${ARG_EXPORT_MACRO_BASE}_TEST_EXPORTS
#  define ${ARG_EXPORT_MACRO_BASE}_PRIVATE_EXPORT ${ARG_EXPORT_MACRO_BASE}_EXPORT
#else
#  define ${ARG_EXPORT_MACRO_BASE}_PRIVATE_EXPORT
#endif")
    generate_export_header(${target}
        BASE_NAME ${ARG_EXPORT_MACRO_BASE}
        EXPORT_FILE_NAME ${export_header}
        CUSTOM_CONTENT_FROM_VARIABLE private_export_content)
    if(NOT BUILD_SHARED_LIBS)
        target_compile_definitions(${target} PUBLIC ${ARG_EXPORT_MACRO_BASE}_STATIC_DEFINE)
    endif()

    target_compile_features(${target} PUBLIC cxx_std_20)
    target_include_directories(${target}
        PUBLIC
            $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
            $<BUILD_INTERFACE:${generated}>
            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
        PRIVATE
            ${CMAKE_CURRENT_SOURCE_DIR}/src)
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${ARG_EXPORT_NAME}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        # A static build still links into shared objects: the Designer plugin,
        # a user's own plugins.
        POSITION_INDEPENDENT_CODE ON)
    if(NOT APPLE AND NOT WIN32 AND NOT ZELM_SYSTEM_LIBDIR)
        # An installed shared widget library finds the core beside it, under
        # whatever prefix it was installed to.
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    endif()

    # The private headers, for this project's own tests only.
    add_library(${target}Private INTERFACE)
    target_include_directories(${target}Private INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${target}Private INTERFACE ${target})
    if(ZELM_TEST_EXPORTS)
        target_compile_definitions(${target} PRIVATE ${ARG_EXPORT_MACRO_BASE}_TEST_EXPORTS)
        target_compile_definitions(${target}Private INTERFACE ${ARG_EXPORT_MACRO_BASE}_TEST_EXPORTS)
    endif()

    if(ZELM_INSTALL)
        install(TARGETS ${target} EXPORT ZelmSearchTreeviewTargets
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime${ARG_EXPORT_NAME}
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime${ARG_EXPORT_NAME}
                NAMELINK_COMPONENT Development
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
            INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
        install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ ${generated}/
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
            COMPONENT Development
            FILES_MATCHING PATTERN "*.h")
    endif()
endfunction()
