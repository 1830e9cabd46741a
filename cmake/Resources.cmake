# Embedded resource sets: each set becomes one namespace of constant byte arrays with a name
# table, a file-name table and two lookups, generated at build time by EmbedResources.cmake.
#
# kestrune_add_resource_set(<target> NAMESPACE <ns> ROOT <folder> ENTRIES <path>...)
#
# ENTRIES is the set's complete file list in its fixed order, as paths relative to ROOT. The
# identifiers are derived from the whole list (so a repeated file name is numbered by its place in
# the list); entries whose file is not (yet) in ROOT are left out of the generated namespace.
#
# Beside the namespace, the set's whole list goes into a listing file for the tests, one
# "identifier|file name|path" line per entry in list order, present or not; the target's property
# KESTRUNE_RESOURCE_LISTING names that file, and KESTRUNE_RESOURCE_ENTRIES holds the list itself
# (for tables that follow it, such as the scene frame's shader paths).

set(KESTRUNE_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/ResourceIdentifiers.cmake")

function(kestrune_add_resource_set target)
    cmake_parse_arguments(ARG "" "NAMESPACE;ROOT" "ENTRIES" ${ARGN})
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/generated/${ARG_NAMESPACE}")
    kestrune_resource_identifiers(identifiers ${ARG_ENTRIES})

    set(manifest "")
    set(listing "")
    set(present_files "")
    list(LENGTH ARG_ENTRIES count)
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            list(GET ARG_ENTRIES ${i} entry)
            list(GET identifiers ${i} identifier)
            set(path "${ARG_ROOT}/${entry}")
            get_filename_component(file_name "${entry}" NAME)
            string(APPEND listing "${identifier}|${file_name}|${path}\n")
            if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
                string(APPEND manifest "${identifier}|${file_name}|${path}\n")
                list(APPEND present_files "${path}")
            endif()
        endforeach()
    endif()

    set(manifest_file "${out_dir}/manifest.txt")
    file(CONFIGURE OUTPUT "${manifest_file}" CONTENT "${manifest}")
    file(CONFIGURE OUTPUT "${out_dir}/listing.txt" CONTENT "${listing}")
    # A file appearing under ROOT later must re-run the configuration that lists it.
    file(GLOB_RECURSE watched CONFIGURE_DEPENDS "${ARG_ROOT}/*")

    add_custom_command(
        OUTPUT "${out_dir}/${ARG_NAMESPACE}.h" "${out_dir}/${ARG_NAMESPACE}.cpp"
        COMMAND "${CMAKE_COMMAND}" -DNAMESPACE=${ARG_NAMESPACE} -DMANIFEST=${manifest_file}
                -DOUT_DIR=${out_dir} -P "${KESTRUNE_EMBED_SCRIPT}"
        DEPENDS "${KESTRUNE_EMBED_SCRIPT}" "${manifest_file}" ${present_files}
        COMMENT "Embedding the ${ARG_NAMESPACE} resources"
        VERBATIM)

    add_library(${target} STATIC "${out_dir}/${ARG_NAMESPACE}.cpp" "${out_dir}/${ARG_NAMESPACE}.h")
    target_include_directories(${target} PUBLIC "${out_dir}")
    set_target_properties(${target} PROPERTIES KESTRUNE_RESOURCE_LISTING "${out_dir}/listing.txt"
                                               KESTRUNE_RESOURCE_ENTRIES "${ARG_ENTRIES}")
endfunction()
