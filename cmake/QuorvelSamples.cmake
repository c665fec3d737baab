# The sample outlines, and the rule that puts them beside a program.
#
# The program looks for its samples in the folder "data" beside the folder
# that holds its executable, so the build tree, every test tree and an
# installed tree each keep a copy there.
set(QUORVEL_SAMPLES
    ${PROJECT_SOURCE_DIR}/data/TVToolPalette.txt
    ${PROJECT_SOURCE_DIR}/data/TVMultiLevels.txt)

# quorvel_copy_files(<target> <folder> <file>...)
# Copies the files into folder whenever target is built. The copy runs on
# every build and compares contents, so a copy changed by hand is put right.
function(quorvel_copy_files target folder)
    add_custom_target(${target}_files
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARGN} ${folder}
        COMMENT "Copying the files of ${target}"
        VERBATIM)
    add_dependencies(${target} ${target}_files)
endfunction()
