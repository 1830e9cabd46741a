# Installs the factory component of the build folder BUILD into a prefix under WORK and checks
# that the folder arrives whole at <prefix>/share/Vashtrel/Factory. Run with cmake -P.
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --component factory --prefix "${WORK}/prefix"
                RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the factory component did not install (${result}):\n${text}")
endif()

set(built "${BUILD}/share/Vashtrel/Factory")
set(installed "${WORK}/prefix/share/Vashtrel/Factory")
file(GLOB_RECURSE expected RELATIVE "${built}" "${built}/*")
file(GLOB_RECURSE found RELATIVE "${installed}" "${installed}/*")
list(SORT expected)
list(SORT found)
if(NOT expected OR NOT found STREQUAL expected)
    message(FATAL_ERROR "installed ${found}\nexpected ${expected}")
endif()
foreach(product KestruneBass QuorvaleBass MarluneBass CindralBass)
    if(NOT EXISTS "${installed}/sets/${product}.txt")
        message(FATAL_ERROR "no set list for ${product}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
