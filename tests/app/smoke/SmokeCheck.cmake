# Runs the smoke check (SMOKE) in a fresh home under WORK: with no factory devices, with a factory
# capture that sounds and with one that is silent; then over the build's factory folder (in the
# machine data folder FACTORY), where it ends with every edition's levels. Run with cmake -P.

# Runs the check with the factory folder holding the given Linear capture weight ("" for none, "build"
# for the build's factory folder); sets <code> and <output> in the caller.
function(run_smoke weight code output)
    file(REMOVE_RECURSE "${WORK}")
    file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/machine/share")
    set(machine "${WORK}/machine/share")
    if(weight STREQUAL "build")
        set(machine "${FACTORY}")
    elseif(NOT weight STREQUAL "")
        set(factory "${WORK}/machine/share/Vashtrel/Factory")
        file(WRITE "${factory}/sets/KestruneBass.txt" "capture.nam\n")
        file(WRITE "${factory}/capture.nam"
             "{\"architecture\":\"Linear\",\"config\":{\"bias\":false,\"receptive_field\":1},"
             "\"sample_rate\":48000.0,\"version\":\"0.5.4\",\"weights\":[${weight}]}")
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env HOME=${WORK}/home XDG_DATA_HOME=${WORK}/home/.local/share
                XDG_CONFIG_HOME=${WORK}/home/.config XDG_CACHE_HOME=${WORK}/home/.cache
                XDG_DATA_DIRS=${machine} "${SMOKE}" "${WORK}/wav"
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
set(level "RMS -[1-9]?[0-9]\\.[0-9] dBFS, peak -[0-9]+\\.[0-9] dBFS\n")
expect("build" 0 "\n  KestruneBass: ${level}  QuorvaleBass: ${level}  MarluneBass: ${level}  CindralBass: ${level}$")
file(REMOVE_RECURSE "${WORK}")
