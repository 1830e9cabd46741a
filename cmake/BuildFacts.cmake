# The build facts: the checked-out commit (seven lower-case hexadecimal digits), its time in UTC as
# the digits YYYYMMDDhhmmss, whether tracked files have uncommitted changes, and the account that
# builds. WriteBuildFacts.cmake reads them from the checkout into a header that is rewritten only
# when a fact changes, so an unchanged checkout rebuilds nothing. It runs when the checkout moves:
# it lists the files whose change can change a fact (the repository's HEAD, index, reflog and the
# branch's ref, and every tracked file) in a dependency file, so an unchanged checkout runs nothing
# at all. Outside a checkout (a source archive) every fact is empty and the time is 0.
#
# kestrune_add_build_facts(<target> <header>): the target that writes <header>; a library that
# includes it depends on the target.

set(KESTRUNE_BUILD_FACTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/WriteBuildFacts.cmake")
find_package(Git QUIET)

function(kestrune_add_build_facts target header)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp")
    set(depfile "${CMAKE_CURRENT_BINARY_DIR}/${target}.d")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DOUTPUT=${header}"
                "-DGIT=${GIT_EXECUTABLE}" "-DSTAMP=${stamp}" "-DDEPFILE=${depfile}" -P "${KESTRUNE_BUILD_FACTS_SCRIPT}"
        BYPRODUCTS "${header}"
        DEPFILE "${depfile}"
        DEPENDS "${KESTRUNE_BUILD_FACTS_SCRIPT}"
        COMMENT "Reading the build facts from the checkout"
        VERBATIM)
    add_custom_target(${target} DEPENDS "${stamp}")
endfunction()
