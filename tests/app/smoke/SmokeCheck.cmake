# Runs the smoke check (SMOKE) three times in a fresh home under WORK: with no factory devices,
# with a factory capture that sounds and with one that is silent. Run with cmake -P.

# Runs the check with the factory folder holding the given Linear capture weight ("" for none);
# sets <code> and <output> in the caller.
function(run_smoke weight code output)
    file(REMOVE_RECURSE "${WORK}")
    file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/machine/share")
    if(NOT weight STREQUAL "")
        set(factory "${WORK}/machine/share/Vashtrel/Factory")
        file(WRITE "${factory}/sets/KestruneBass.txt" "capture.nam\n")
        file(WRITE "${factory}/capture.nam"
             "{\"architecture\":\"Linear\",\"config\":{\"bias\":false,\"receptive_field\":1},"
             "\"sample_rate\":48000.0,\"version\":\"0.5.4\",\"weights\":[${weight}]}")
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env HOME=${WORK}/home XDG_DATA_HOME=${WORK}/home/.local/share
                XDG_CONFIG_HOME=${WORK}/home/.config XDG_CACHE_HOME=${WORK}/home/.cache
                XDG_DATA_DIRS=${WORK}/machine/share "${SMOKE}" "${WORK}/wav"
        RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE text)
    set(${code} "${result}" PARENT_SCOPE)
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

function(expect weight code pattern)
    run_smoke("${weight}" result text)
    if(NOT result STREQUAL code OR NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "with the factory weight '${weight}' the smoke check returned ${result} "
                            "(expected ${code}, output matching '${pattern}'):\n${text}")
    endif()
endfunction()

expect("" 0 "no factory devices installed yet")
expect("0.5" 0 "KestruneBass: RMS -[1-9]?[0-9]\\.[0-9] dBFS")
expect("0.0" 1 "FAILED: factory devices are installed, but the default sound of KestruneBass is silent")
file(REMOVE_RECURSE "${WORK}")
