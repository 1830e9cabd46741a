cmake_minimum_required(VERSION 3.22)
# Script: fails when engine code names editor or edition code. The engine's sources and tests may
# include nothing from ui/ or editions/, and no engine library may need a symbol that an editor or
# edition library defines (a declaration the code above would have to fill in).
#
# -DSOURCE_DIR=<source folder> -DNM=<nm> -DENGINE_LIBRARIES=<a|b|...> -DABOVE_LIBRARIES=<a|b|...>

set(problems "")

file(GLOB_RECURSE sources "${SOURCE_DIR}/engine/*.h" "${SOURCE_DIR}/engine/*.cpp"
                          "${SOURCE_DIR}/tests/engine/*.h" "${SOURCE_DIR}/tests/engine/*.cpp")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](ui|editions)/")
    foreach(line IN LISTS includes)
        string(APPEND problems "${source}: ${line}\n")
    endforeach()
endforeach()

# The symbols a library defines for good (not weak), or the ones it needs from elsewhere.
function(symbols_of libraries option out)
    set(names "")
    string(REPLACE "|" ";" libraries "${libraries}")
    foreach(library IN LISTS libraries)
        execute_process(COMMAND "${NM}" -g ${option} "${library}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_QUIET)
        if(failed)
            message(FATAL_ERROR "${NM} could not read ${library}")
        endif()
        string(REGEX MATCHALL "[^\n]+" lines "${listing}")
        foreach(line IN LISTS lines)
            if(option STREQUAL "--defined-only" AND line MATCHES "^[0-9a-f]+ [TDBRGSC] (.+)$")
                list(APPEND names "${CMAKE_MATCH_1}")
            elseif(option STREQUAL "--undefined-only" AND line MATCHES "^ *U (.+)$")
                list(APPEND names "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

if(ABOVE_LIBRARIES)
    symbols_of("${ABOVE_LIBRARIES}" --defined-only above)
    symbols_of("${ENGINE_LIBRARIES}" --undefined-only needed)
    foreach(symbol IN LISTS needed)
        if(symbol IN_LIST above)
            string(APPEND problems "an engine library needs ${symbol}, which editor or edition code defines\n")
        endif()
    endforeach()
endif()

if(problems)
    message(FATAL_ERROR "engine code names editor or edition code:\n${problems}")
endif()
