cmake_minimum_required(VERSION 3.22)
# Installs the build into a temporary prefix (`cmake --install`) and, with HOME pointing at a
# temporary folder, its user component; checks that each of the four editions' LV2 and VST3
# bundles landed, whole, where hosts look, and nowhere else; lists the installed LV2 plug-ins with
# lv2ls and lv2info (Lv2Listing.cmake) and loads the installed plug-ins of both formats with the
# framework's hosting classes (the hosting test, pointed at the installed folders).
# Arguments: BUILD (the build folder), PLUGINS (its bundle folder), WORK (a scratch folder, emptied), LV2LS, LV2INFO, LISTING,
# HOSTING (the hosting test executable).
set(editions KestruneBass QuorvaleBass MarluneBass CindralBass)
set(prefix "${WORK}/prefix")
set(home "${WORK}/home")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${home}")
set(ENV{HOME} "${home}")

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        message(FATAL_ERROR "'${ARGN}' failed:\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

# The files under a folder, relative to it.
function(files_under folder result)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
    list(SORT found)
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

# Every file under <root> is in a bundle of one of the editions, and those bundles hold exactly the
# build's bundles' files with the same contents.
function(check_bundles root lv2 vst3)
    files_under("${root}" all)
    set(expected "")
    foreach(name IN LISTS editions)
        foreach(format LV2 VST3)
            if(format STREQUAL "LV2")
                set(folder "${lv2}")
                set(bundle "${name}.lv2")
            else()
                set(folder "${vst3}")
                set(bundle "${name}.vst3")
            endif()
            set(built "${PLUGINS}/${format}/${bundle}")
            files_under("${built}" files)
            if(NOT "${name}.so" IN_LIST files AND NOT "Contents/x86_64-linux/${name}.so" IN_LIST files)
                message(FATAL_ERROR "the build has no ${format} bundle of ${name} at ${built}: build first")
            endif()
            foreach(file IN LISTS files)
                list(APPEND expected "${folder}/${bundle}/${file}")
                execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${built}/${file}" "${root}/${folder}/${bundle}/${file}"
                                RESULT_VARIABLE differs)
                if(differs)
                    message(FATAL_ERROR "${root}/${folder}/${bundle}/${file} is missing or is not the build's")
                endif()
            endforeach()
        endforeach()
    endforeach()
    list(SORT expected)
    if(NOT all STREQUAL expected)
        message(FATAL_ERROR "installed under ${root}:\n${all}\nexpected:\n${expected}")
    endif()
endfunction()

# The full install: <prefix>/lib/lv2 and <prefix>/lib/vst3, and nothing in the home.
run("${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}")
check_bundles("${prefix}" lib/lv2 lib/vst3)
files_under("${home}" written)
if(written)
    message(FATAL_ERROR "the full install wrote into the home: ${written}")
endif()

# The user install: ~/.lv2 and ~/.vst3, and nothing under the prefix.
run("${CMAKE_COMMAND}" --install "${BUILD}" --component user --prefix "${WORK}/unused")
check_bundles("${home}" .lv2 .vst3)
if(EXISTS "${WORK}/unused")
    message(FATAL_ERROR "the user install wrote under the prefix")
endif()

run("${CMAKE_COMMAND}" -DLV2LS=${LV2LS} -DLV2INFO=${LV2INFO} -DLV2_FOLDER=${prefix}/lib/lv2 -P "${LISTING}")

set(ENV{KESTRUNE_VST3_FOLDER} "${prefix}/lib/vst3")
set(ENV{KESTRUNE_LV2_FOLDER} "${prefix}/lib/lv2")
run("${HOSTING}" --gtest_filter=PluginMidiInput.eachEditionOffersItsHostAMidiInputInBothFormats)
if(NOT output MATCHES "PASSED  \\] 1 test")
    message(FATAL_ERROR "the hosting test did not run on the installed plug-ins:\n${output}")
endif()

file(REMOVE_RECURSE "${WORK}")
