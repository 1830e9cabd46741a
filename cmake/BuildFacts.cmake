# The build facts: the checked-out commit (seven lower-case hexadecimal digits), its time in UTC as
# the digits YYYYMMDDhhmmss, whether tracked files have uncommitted changes, and the account that
# builds. They are read from the checkout on every build by WriteBuildFacts.cmake into a header
# that is rewritten only when a fact changes, so an unchanged checkout rebuilds nothing. Outside a
# checkout (a source archive) every fact is empty and the time is 0.
#
# kestrune_add_build_facts(<target> <header>): the target that writes <header>; a library that
# includes it depends on the target.

set(KESTRUNE_BUILD_FACTS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/WriteBuildFacts.cmake")
find_package(Git QUIET)

function(kestrune_add_build_facts target header)
    add_custom_target(${target}
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DOUTPUT=${header}"
                "-DGIT=${GIT_EXECUTABLE}" -P "${KESTRUNE_BUILD_FACTS_SCRIPT}"
        BYPRODUCTS "${header}"
        COMMENT "Reading the build facts from the checkout"
        VERBATIM)
endfunction()
