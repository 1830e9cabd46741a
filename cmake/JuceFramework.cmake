# The framework (JUCE 7.0.5 from Debian's juce-modules-source).
#
# JUCE's modules are CMake interface libraries: every target linking one compiles its sources
# again. To compile the framework once per build folder, the modules are built into static
# libraries whose include folders and definitions are passed on to their users:
#   - kestrune_juce, the product's framework, without plug-in hosting: the engine, the plug-ins
#     (whose format wrappers see its definitions through it), the applications and the tests;
#   - kestrune_juce_hosting, the same framework with the VST3 and LV2 hosting classes, for the
#     test that loads the built plug-ins. Nothing else links it, so no product carries the hosting
#     code. Only the plug-in module's sources read the hosting switches: it compiles those again
#     and takes every other module's objects from kestrune_juce.
#
# KESTRUNE_FRAMEWORK_FROM names another build folder whose kestrune_juce this one links instead of
# compiling its own (the test command's fuzz build takes the release build's, its race build the
# release build's objects of the modules through which no thread hands work to another; see below).

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(Threads REQUIRED)

# Debian's JUCE does not bundle the codec and image libraries: link the system ones.
pkg_check_modules(JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib freetype2 fontconfig alsa libcurl)
# The JACK back end compiles against JACK's headers and loads its library at run time: no link.
pkg_check_modules(JACK_HEADERS REQUIRED jack)

# kestrune_add_framework(<target> MODULES <juce module>...)
function(kestrune_add_framework target)
    cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
    add_library(${target} STATIC)
    list(TRANSFORM ARG_MODULES PREPEND "juce::")
    target_link_libraries(${target}
        PRIVATE ${ARG_MODULES}
        # The framework's own optimisation; its users keep theirs (the tests' code builds at -Og).
        PRIVATE juce::juce_recommended_config_flags)

    target_compile_definitions(${target}
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=1
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            # A VST3 plug-in's wrapper compiles the VST3 SDK itself when the framework does not
            # host VST3: the wrapper must see the framework's own value, which it does through
            # these public definitions.
            JUCE_PLUGINHOST_VST3=0
            JUCE_PLUGINHOST_LV2=0
            # The applications play through ALSA or JACK. The JACK back end loads the JACK library
            # at run time, when its device type first looks for devices, so an application starts
            # without it; nothing in a plug-in makes a device manager, so the plug-ins never load
            # it and link no JACK library. Its client is named after the application that opens
            # it: compiled once for every edition, the framework would name each application's
            # client alike.
            JUCE_ALSA=1
            JUCE_JACK=1
            "JUCE_JACK_CLIENT_NAME=(juce::JUCEApplicationBase::getInstance() != nullptr ? juce::JUCEApplicationBase::getInstance()->getApplicationName().toRawUTF8() : \"JUCEJack\")"
        INTERFACE
            $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)

    target_include_directories(${target} SYSTEM
        INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)

    target_link_libraries(${target} PUBLIC PkgConfig::JUCE_SYSTEM_LIBS Threads::Threads ${CMAKE_DL_LIBS} rt)

    # The framework's own sources are third-party code: no project warnings, and its own many
    # deprecation notes under C++20 stay quiet.
    target_compile_options(${target} PRIVATE -w)

    # The fuzz targets exercise our code, not the framework's: the framework is built there without
    # instrumentation, which makes that build several times quicker.
    if(KESTRUNE_FUZZ)
        target_compile_options(${target} PRIVATE -fno-sanitize=all -O1 -g0)
    endif()
endfunction()

set(KESTRUNE_FRAMEWORK_FROM "" CACHE PATH
    "A build folder (configured alike, without sanitizers) whose compiled framework this build links instead of compiling it")

# Every build's framework has the same modules, the fuzz build's own too: fuzz targets link editor
# libraries (a preset file loads through the top bar, whose block menu asks the GL module for a
# component's context), and with one list the test command's fuzz build, which links the release
# build's framework, links against the same modules as a fuzz build that compiles its own.
set(kestrune_juce_modules juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
    juce_audio_processors juce_graphics juce_gui_basics juce_gui_extra juce_audio_devices juce_audio_utils juce_opengl)

if(KESTRUNE_FRAMEWORK_FROM AND KESTRUNE_SANITIZE STREQUAL "thread")
    # The race build: the modules through which threads hand work to each other (threads, locks,
    # events, the message queue, timers, asynchronous updates) and the data they pass are compiled
    # here, instrumented, so that the sanitizer sees every hand-over they make; a thread's end, for
    # one, is seen only through them. The other modules hold no hand-over of ours: their objects are
    # linked as the other folder compiled them (same settings and instruction set), not instrumented.
    set(kestrune_instrumented_modules juce_core juce_events juce_data_structures)
    kestrune_add_framework(kestrune_juce MODULES ${kestrune_juce_modules})
    foreach(module IN LISTS kestrune_juce_modules)
        if(module IN_LIST kestrune_instrumented_modules)
            continue()
        endif()
        get_target_property(sources juce::${module} INTERFACE_JUCE_MODULE_SOURCES)
        foreach(source IN LISTS sources)
            set(object "${KESTRUNE_FRAMEWORK_FROM}/CMakeFiles/kestrune_juce.dir${source}.o")
            if(NOT EXISTS "${object}")
                message(FATAL_ERROR "No framework to share in ${KESTRUNE_FRAMEWORK_FROM}: build its kestrune_juce first (${object})")
            endif()
            set_source_files_properties("${source}" TARGET_DIRECTORY kestrune_juce PROPERTIES HEADER_FILE_ONLY ON)
            target_sources(kestrune_juce PRIVATE "${object}")
        endforeach()
    endforeach()
    return()
endif()

if(KESTRUNE_FRAMEWORK_FROM)
    # The framework is third-party code that the fuzz build does not instrument, compiled with the
    # same settings and instruction set in the other folder: its library is linked as it is there.
    # The settings come from the modules as here (a target that is never built), so every user sees
    # the definitions the library was compiled with.
    if(KESTRUNE_SANITIZE AND NOT KESTRUNE_FUZZ)
        message(FATAL_ERROR "KESTRUNE_FRAMEWORK_FROM serves the fuzz build, and the race build's modules that hand over nothing")
    endif()
    set(kestrune_shared_framework "${KESTRUNE_FRAMEWORK_FROM}/libkestrune_juce.a")
    if(NOT EXISTS "${kestrune_shared_framework}")
        message(FATAL_ERROR "No framework to share in ${KESTRUNE_FRAMEWORK_FROM}: build its kestrune_juce first")
    endif()
    kestrune_add_framework(kestrune_juce_settings MODULES ${kestrune_juce_modules})
    set_target_properties(kestrune_juce_settings PROPERTIES EXCLUDE_FROM_ALL ON)
    add_library(kestrune_juce INTERFACE)
    target_compile_definitions(kestrune_juce INTERFACE $<TARGET_PROPERTY:kestrune_juce_settings,COMPILE_DEFINITIONS>)
    target_include_directories(kestrune_juce SYSTEM INTERFACE $<TARGET_PROPERTY:kestrune_juce_settings,INCLUDE_DIRECTORIES>)
    target_link_libraries(kestrune_juce INTERFACE "${kestrune_shared_framework}" GL PkgConfig::JUCE_SYSTEM_LIBS
                                                  Threads::Threads ${CMAKE_DL_LIBS} rt)
    return()
endif()

kestrune_add_framework(kestrune_juce MODULES ${kestrune_juce_modules})
if(KESTRUNE_SANITIZE STREQUAL "address")
    # Third-party code: an undefined-behaviour finding inside the framework (its X11 dragging-hand
    # cursor's GIF decoder indexes before its table) is reported and the run goes on, while our own
    # code still stops at its first.
    target_compile_options(kestrune_juce PRIVATE -fsanitize-recover=undefined)
endif()

# Built only for the test that needs it: the plug-in module's sources compiled with hosting on, over
# the product framework's settings, and the other modules' objects as kestrune_juce compiled them.
get_target_property(kestrune_plugin_module_sources juce::juce_audio_processors INTERFACE_JUCE_MODULE_SOURCES)
add_library(kestrune_juce_hosting STATIC EXCLUDE_FROM_ALL ${kestrune_plugin_module_sources}
    $<FILTER:$<TARGET_OBJECTS:kestrune_juce>,EXCLUDE,/juce_audio_processors/[^/]*$>)
set(kestrune_juce_settings $<FILTER:$<TARGET_PROPERTY:kestrune_juce,COMPILE_DEFINITIONS>,EXCLUDE,^JUCE_PLUGINHOST_>)
target_compile_definitions(kestrune_juce_hosting
    PUBLIC ${kestrune_juce_settings} JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
target_include_directories(kestrune_juce_hosting SYSTEM PUBLIC $<TARGET_PROPERTY:kestrune_juce,INCLUDE_DIRECTORIES>)
# Only the hosting test runs this code: at -Og, like the tests' own code.
target_compile_options(kestrune_juce_hosting PRIVATE $<TARGET_PROPERTY:kestrune_juce,COMPILE_OPTIONS>
    $<$<CONFIG:Release>:-Og>)
# The system libraries the modules link (linking the modules themselves would compile them again).
target_link_libraries(kestrune_juce_hosting
    PUBLIC juce::juce_atomic_wrapper GL PkgConfig::JUCE_SYSTEM_LIBS Threads::Threads ${CMAKE_DL_LIBS} rt)
