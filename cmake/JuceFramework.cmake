# The framework (JUCE 7.0.5 from Debian's juce-modules-source).
#
# JUCE's modules are CMake interface libraries: every target linking one compiles its sources
# again. To compile the framework once per build folder, the modules are built into one static
# library, kestrune_juce, whose include folders and definitions are passed on to its users.

find_package(JUCE 7.0.5 CONFIG REQUIRED)

add_library(kestrune_juce STATIC)
target_link_libraries(kestrune_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(kestrune_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        # The plug-in hosting classes, so that the tests can load the built VST3 and LV2
        # plug-ins; the plug-ins' wrappers then include the VST3 headers only.
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
    INTERFACE
        $<TARGET_PROPERTY:kestrune_juce,COMPILE_DEFINITIONS>)

target_include_directories(kestrune_juce SYSTEM
    INTERFACE $<TARGET_PROPERTY:kestrune_juce,INCLUDE_DIRECTORIES>)

find_package(Threads REQUIRED)

# Debian's JUCE does not bundle the codec and image libraries: link the system ones.
pkg_check_modules(JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib freetype2 fontconfig alsa libcurl)
target_link_libraries(kestrune_juce PUBLIC PkgConfig::JUCE_SYSTEM_LIBS Threads::Threads ${CMAKE_DL_LIBS} rt)

# The framework's own sources are third-party code: no project warnings, and its own many
# deprecation notes under C++20 stay quiet.
target_compile_options(kestrune_juce PRIVATE -w)

# The fuzz targets exercise our code, not the framework's: the framework is built there without
# instrumentation, which makes that build several times quicker.
if(KESTRUNE_FUZZ)
    target_compile_options(kestrune_juce PRIVATE -fno-sanitize=all -O1 -g0)
endif()
