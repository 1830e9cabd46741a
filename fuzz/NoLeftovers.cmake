# Runs each fuzz program briefly with TMPDIR set to an empty folder of its own and fails if the run
# leaves anything there (a temporary home it made and did not remove).
#
# -DPROGRAMS=<program|program|...> -DWORK=<scratch folder>

string(REPLACE "|" ";" programs "${PROGRAMS}")
foreach(program IN LISTS programs)
    get_filename_component(name "${program}" NAME)
    set(folder "${WORK}/${name}")
    file(REMOVE_RECURSE "${folder}")
    file(MAKE_DIRECTORY "${folder}/tmp")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${folder}/tmp" "${program}" -runs=16 -seed=1
                    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${name} -runs=16 failed (${result}):\n${output}")
    endif()
    file(GLOB left RELATIVE "${folder}/tmp" "${folder}/tmp/*")
    if(left)
        message(FATAL_ERROR "${name} left ${left} in its temporary folder ${folder}/tmp")
    endif()
endforeach()
