# Read into the example's build by the consumer tests, right after its
# project() (CMAKE_PROJECT_SearchBoxExample_INCLUDE): once the example's own
# CMakeLists.txt has run, adds consumer_check, linked the way the example is.
function(zelm_add_consumer_check)
    add_executable(consumer_check ${ZELM_CONSUMER_CHECK_SOURCE})
    target_link_libraries(consumer_check PRIVATE Zelm::SearchTreeview Qt6::Widgets)
    # Like the project's own suites, it builds no QString from a bare char string.
    target_compile_definitions(consumer_check PRIVATE QT_NO_CAST_FROM_ASCII)
endfunction()
cmake_language(DEFER CALL zelm_add_consumer_check)
