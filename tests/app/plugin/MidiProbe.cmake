# kestrune_add_midi_probe(<plug-in target>)
# A test copy of a built plug-in that lets the hosting test read its processor's MIDI record: the
# plug-in's own objects and those it shares with the other plug-ins (the shipped ones, not compiled
# again) linked with MidiProbe.cpp, which the framework's call of the plug-in factory passes
# through, exporting the probe's functions besides the entry points. It lands in
# <this build folder>/midi-probes/<VST3 | LV2>/ as a bundle of the plug-in's own name; an LV2 copy
# takes the plug-in's descriptions. MidiProbe.cpp reads none of a plug-in's own settings: it is
# compiled once, with the settings of the first plug-in given, and every copy links that object.
set(KESTRUNE_MIDI_PROBE_DIR "${CMAKE_CURRENT_BINARY_DIR}/midi-probes")

function(kestrune_add_midi_probe plugin)
    if(NOT TARGET kestrune_midi_probe_object)
        add_library(kestrune_midi_probe_object OBJECT EXCLUDE_FROM_ALL "${CMAKE_CURRENT_SOURCE_DIR}/MidiProbe.cpp")
        foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES LINK_LIBRARIES)
            get_target_property(value ${plugin} ${property})
            if(NOT value MATCHES "-NOTFOUND$")
                set_property(TARGET kestrune_midi_probe_object PROPERTY ${property} "${value}")
            endif()
        endforeach()
        kestrune_precompile_headers(kestrune_midi_probe_object REUSE_FROM engine_processor)
    endif()

    set(probe ${plugin}_midi_probe)
    get_target_property(shared ${plugin} SOURCES)
    list(FILTER shared INCLUDE REGEX "^\\$<TARGET_OBJECTS:")
    add_library(${probe} MODULE EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${plugin}> ${shared} $<TARGET_OBJECTS:kestrune_midi_probe_object>)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES LINK_LIBRARIES PREFIX OUTPUT_NAME)
        get_target_property(value ${plugin} ${property})
        if(NOT value MATCHES "-NOTFOUND$")
            set_property(TARGET ${probe} PROPERTY ${property} "${value}")
        endif()
    endforeach()

    # The plug-in's link options, with the probe's export list in place of the plug-in's.
    get_target_property(options ${plugin} LINK_OPTIONS)
    list(FILTER options EXCLUDE REGEX "--version-script=")
    set(exports "${CMAKE_CURRENT_SOURCE_DIR}/MidiProbe.map")
    target_link_options(${probe} PRIVATE ${options} "-Wl,--version-script=${exports}" "-Wl,--wrap=_Z18createPluginFilterv")

    get_target_property(name ${plugin} OUTPUT_NAME)
    get_target_property(folder ${plugin} LIBRARY_OUTPUT_DIRECTORY)
    if(folder MATCHES "/LV2/")
        # The plug-in's bundle is copied first (the copy of its binary is then overwritten), and the
        # copy links again whenever the plug-in does, so its descriptions stay the plug-in's.
        set(output "${KESTRUNE_MIDI_PROBE_DIR}/LV2/${name}.lv2")
        add_custom_command(TARGET ${probe} PRE_LINK
            COMMAND "${CMAKE_COMMAND}" -E copy_directory "${folder}" "${output}" VERBATIM)
    else()
        set(output "${KESTRUNE_MIDI_PROBE_DIR}/VST3/${name}.vst3/Contents/x86_64-linux")
    endif()
    set_target_properties(${probe} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY "${output}"
        LINK_DEPENDS "${exports};${folder}/${name}.so")
    add_dependencies(${probe} ${plugin})
endfunction()
