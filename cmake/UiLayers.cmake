# The editors' includes point down (cmake/CheckUiLayers.cmake): nothing under ui/ includes tools/,
# app/ or the shipped editions' editions/, and no edition under ui/editions/ includes another's
# folder. Checked when the build is configured, which then fails, and again by the test
# UiLayers.includesPointDown, which sees an include written since.
function(kestrune_check_ui_layers)
    set(SOURCE_DIR "${CMAKE_SOURCE_DIR}")
    include("${CMAKE_SOURCE_DIR}/cmake/CheckUiLayers.cmake")
    if(KESTRUNE_TESTS)
        add_test(NAME UiLayers.includesPointDown
            COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P "${CMAKE_SOURCE_DIR}/cmake/CheckUiLayers.cmake")
    endif()
endfunction()
