cmake_minimum_required(VERSION 3.22)
# Runs nm over built plug-ins: none may carry the framework's plug-in hosting classes, which only
# the hosting test's own framework build has. A binary without a symbol table would pass
# unexamined, so each must show the framework's audio processor.
#
# -DNM=<nm> -DPLUGINS=<binary|binary|...>

string(REPLACE "|" ";" plugins "${PLUGINS}")
set(hosting "juce::VST3PluginFormat" "juce::VST3PluginInstance" "juce::VST3HostContext" "juce::LV2PluginFormat"
            "juce::lv2_host::" "lilv_world_new")

foreach(plugin IN LISTS plugins)
    execute_process(COMMAND "${NM}" -C "${plugin}" OUTPUT_VARIABLE symbols RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        message(FATAL_ERROR "${NM} -C ${plugin} failed: ${error}")
    endif()
    string(FIND "${symbols}" "juce::AudioProcessor::" seen)
    if(seen EQUAL -1)
        message(FATAL_ERROR "${plugin} shows no symbols of the framework: nothing to examine")
    endif()
    foreach(name IN LISTS hosting)
        string(FIND "${symbols}" "${name}" found)
        if(NOT found EQUAL -1)
            message(FATAL_ERROR "${plugin} carries plug-in hosting code (${name})")
        endif()
    endforeach()
endforeach()
