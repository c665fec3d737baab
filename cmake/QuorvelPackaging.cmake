# Debian packages of the program and of the library, made by CPack from the
# install components:
#   quorvel                    the program, its samples, desktop entry,
#                              metainfo, icons and manual page (component quorvel);
#   libzelmoutlinecore<so>,    in a shared build, each shared library with its
#   libzelmsearchtreeview<so>  SONAME link, named after its SONAME as Debian's
#                              policy asks (components Runtime<name>);
#   libzelmsearchtreeview-dev  headers, the libraries' development links (or,
#                              in a static build, the static libraries), CMake
#                              package and Qt Designer plugin (components
#                              Development and Designer).
# scripts/package.sh makes them from a build of their own: shared libraries
# exporting their API only, installed under /usr in the multiarch folder,
# with Debian's hardening flags; CPack strips what it packages.
#
# Each package also installs the licence as its copyright file and a
# Debian change log, where Debian's tools look for them.

set(QUORVEL_PACKAGE_MAINTAINER "The Quorvel developers <developers@quorvel.org>"
    CACHE STRING "The Maintainer field of the Debian packages")
set(QUORVEL_PACKAGE_RELEASE 1)
set(QUORVEL_DEV_PACKAGE libzelmsearchtreeview-dev)

# /usr/share/doc/<package>: copyright and changelog.Debian.gz.
find_program(QUORVEL_GZIP gzip REQUIRED)
function(quorvel_package_docs package component)
    set(folder ${CMAKE_BINARY_DIR}/packaging/${package})
    file(MAKE_DIRECTORY ${folder})
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
    file(WRITE ${folder}/copyright
        "${package}: ${PROJECT_DESCRIPTION}\n\nLicense: MIT\n\n${licence}")
    # The date of the release, in the change log's format.
    string(REPLACE "-" ";" date "${QUORVEL_RELEASE_DATE}")
    list(GET date 0 year)
    list(GET date 1 month)
    list(GET date 2 day)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    file(WRITE ${folder}/changelog.Debian
        "quorvel (${PROJECT_VERSION}-${QUORVEL_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
        "  * Quorvel ${PROJECT_VERSION}.\n\n"
        " -- ${QUORVEL_PACKAGE_MAINTAINER}  ${day} ${month_name} ${year} 00:00:00 +0000\n")
    execute_process(COMMAND ${QUORVEL_GZIP} -9nf ${folder}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${folder}/copyright ${folder}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()
quorvel_package_docs(quorvel quorvel)
if(ZELM_INSTALL)
    quorvel_package_docs(${QUORVEL_DEV_PACKAGE} Development)
endif()

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description starts with its own summary line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT ${QUORVEL_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL quorvel)
set(CPACK_COMPONENT_QUORVEL_GROUP quorvel)
if(ZELM_INSTALL)
    list(APPEND CPACK_COMPONENTS_ALL Development)
    set(CPACK_COMPONENT_DEVELOPMENT_GROUP development)
    if(TARGET zelmSearchTreeviewDesigner)
        # The Designer plugin is for those who build with the widget.
        list(APPEND CPACK_COMPONENTS_ALL Designer)
        set(CPACK_COMPONENT_DESIGNER_GROUP development)
    endif()
endif()

# The shared libraries' packages: lib<name><SONAME version>, lower case.
set(QUORVEL_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(QUORVEL_CORE_PACKAGE libzelmoutlinecore${QUORVEL_SOVERSION})
set(QUORVEL_WIDGET_PACKAGE libzelmsearchtreeview${QUORVEL_SOVERSION})
set(QUORVEL_PACKAGE_FULL_VERSION ${PROJECT_VERSION}-${QUORVEL_PACKAGE_RELEASE})
set(QUORVEL_SHARED_PACKAGES OFF)
if(ZELM_INSTALL AND BUILD_SHARED_LIBS)
    set(QUORVEL_SHARED_PACKAGES ON)
    list(APPEND CPACK_COMPONENTS_ALL RuntimeOutlineCore RuntimeSearchTreeview)
    set(CPACK_COMPONENT_RUNTIMEOUTLINECORE_GROUP core)
    set(CPACK_COMPONENT_RUNTIMESEARCHTREEVIEW_GROUP widget)
    quorvel_package_docs(${QUORVEL_CORE_PACKAGE} RuntimeOutlineCore)
    quorvel_package_docs(${QUORVEL_WIDGET_PACKAGE} RuntimeSearchTreeview)
    # dpkg's trigger runs ldconfig once the library is in place, as Debian
    # does it. CPack also writes maintainer scripts that call ldconfig
    # themselves, whatever the package holds: scripts/package.sh takes them
    # out of the library packages again.
    set(triggers ${CMAKE_BINARY_DIR}/packaging/triggers)
    file(WRITE ${triggers} "activate-noawait ldconfig\n")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVEL_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUORVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SOURCE quorvel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds this build's own shared libraries where they were
# built; the packages that hold them are named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/component/core ${CMAKE_BINARY_DIR}/component/widget)

set(CPACK_DEBIAN_QUORVEL_PACKAGE_NAME quorvel)
set(CPACK_DEBIAN_QUORVEL_PACKAGE_SECTION utils)
# The platform plugins are Qt's own package; without them no window opens.
set(CPACK_DEBIAN_QUORVEL_PACKAGE_DEPENDS "qt6-qpa-plugins")
if(QUORVEL_SHARED_PACKAGES)
    string(APPEND CPACK_DEBIAN_QUORVEL_PACKAGE_DEPENDS
        ", ${QUORVEL_WIDGET_PACKAGE} (= ${QUORVEL_PACKAGE_FULL_VERSION})"
        ", ${QUORVEL_CORE_PACKAGE} (= ${QUORVEL_PACKAGE_FULL_VERSION})")
endif()
set(CPACK_DEBIAN_QUORVEL_DESCRIPTION
"searchable outline viewer
Quorvel shows an outline, an indented text file with one item per line, as a
tree you can search. On every keystroke in the search box the tree shows only
the items that contain what you typed, with the branches that lead to them.
It loads and saves outline files and comes with two sample outlines.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${QUORVEL_DEV_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# What the CMake package's configuration finds: oneTBB for the core (a
# static build hands it on to the program) and Qt 6 Widgets for the widget.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libtbb-dev, qt6-base-dev (>= ${Qt6_VERSION_MAJOR}.${Qt6_VERSION_MINOR})")
if(QUORVEL_SHARED_PACKAGES)
    string(APPEND CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
        ", ${QUORVEL_WIDGET_PACKAGE} (= ${QUORVEL_PACKAGE_FULL_VERSION})"
        ", ${QUORVEL_CORE_PACKAGE} (= ${QUORVEL_PACKAGE_FULL_VERSION})")
    set(libraries "the development links of the shared libraries")
else()
    set(libraries "the static libraries")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
"searchable outline tree widget for Qt 6 (development files)
TZelmSearchTreeview is a Qt 6 tree view of an outline file that filters itself
as a bound search box changes. This package holds the headers,
${libraries} Zelm::OutlineCore and
Zelm::SearchTreeview, their CMake package ZelmSearchTreeview and, where built,
the widget's Qt Designer plugin.")

if(QUORVEL_SHARED_PACKAGES)
    # Named by their groups, core and widget.
    foreach(library CORE WIDGET)
        set(component ${library})
        if(library STREQUAL "CORE")
            set(summary "outline core of the searchable outline tree widget")
            set(body "Zelm::OutlineCore reads, splits, filters and writes outline files\n(indented UTF-16LE text) for TZelmSearchTreeview; standard C++ and\noneTBB only. This package holds the shared library.")
        else()
            set(summary "searchable outline tree widget for Qt 6")
            set(body "TZelmSearchTreeview is a Qt 6 tree view of an outline file that filters\nitself as a bound search box changes. This package holds the shared\nlibrary Zelm::SearchTreeview.")
        endif()
        set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${QUORVEL_${library}_PACKAGE})
        set(CPACK_DEBIAN_${component}_PACKAGE_SECTION libs)
        set(CPACK_DEBIAN_${component}_DESCRIPTION "${summary}\n${body}")
        set(CPACK_DEBIAN_${component}_PACKAGE_CONTROL_EXTRA ${triggers})
    endforeach()
    # The shlibs files: programs built against a library depend on this
    # version of its package. (CPack asks it of every package: it warns that
    # the Designer plugin, which has no SONAME, gets none.)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
    set(CPACK_DEBIAN_WIDGET_PACKAGE_DEPENDS
        "${QUORVEL_CORE_PACKAGE} (= ${QUORVEL_PACKAGE_FULL_VERSION})")
endif()

include(CPack)
