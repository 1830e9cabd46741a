# Checks the identifiers derived from embedded file names (run with cmake -P).
include("${SOURCE_DIR}/cmake/ResourceIdentifiers.cmake")

function(expect_identifiers)
    cmake_parse_arguments(ARG "" "" "NAMES;EXPECTED" ${ARGN})
    kestrune_resource_identifiers(actual ${ARG_NAMES})
    if(NOT "${actual}" STREQUAL "${ARG_EXPECTED}")
        message(FATAL_ERROR "identifiers of ${ARG_NAMES}\n  got      ${actual}\n  expected ${ARG_EXPECTED}")
    endif()
endfunction()

expect_identifiers(
    NAMES "cabinets/bass/blues-01-1x15-fliptop.toml" "1x12-closed-horn.toml" "B612-Regular-Latin.ttf"
          "vashtrellogo.svg" "top12-08-1x10-beagle-2.toml" "a.b.c"
    EXPECTED blues011x15fliptop_toml _1x12closedhorn_toml B612RegularLatin_ttf vashtrellogo_svg
             top12081x10beagle2_toml ab_c)

# A repeated file name is numbered by its occurrence, whatever folder it is in.
expect_identifiers(
    NAMES "sky.frag" "sky.vert" "common/sky.vert" "quor/sky.frag" "walker/sky.frag" "quor/light.glsl"
    EXPECTED sky_frag sky_vert sky_vert2 sky_frag2 sky_frag3 light_glsl)
