# The hot audio kernels' second (and third) build. Everything is compiled for KESTRUNE_ARCH (the
# x86-64 baseline by default), so the plug-ins load on any x86-64 processor; the sources of the hot
# kernels are compiled once more for AVX2 with FMA, those of a library that asks for it once more
# for AVX-512, and the code picks a path once at start (engine/platform/CpuFeatures.h).
#
# A wider build must not lend its code to the baseline: an inline or template function (ours, the
# standard library's, a matrix library's) compiled in several gets the same name in each, and the
# linker would keep one copy, perhaps a wide one, for every caller. So each library's objects of
# one path are linked into one relocatable object first, section groups dissolved, and every symbol
# in it is made local except the entry points the library names (KEEP, or the list after AVX512),
# which live in a namespace of the path's own or get the path's name appended (RENAME, for C code).
# All its code lands in one section between the local symbols kestrune_kernels_<library>_<path>_begin
# and _end, which the plug-in binaries keep, so a test can tell its instructions from everyone
# else's.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT KESTRUNE_FUZZ
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(kestrune_kernel_variants_default ON)
else()
    set(kestrune_kernel_variants_default OFF)
endif()
option(KESTRUNE_KERNEL_VARIANTS "Build the hot kernels for AVX2 with FMA too, chosen at run time"
       ${kestrune_kernel_variants_default})
if(KESTRUNE_KERNEL_VARIANTS)
    add_compile_definitions(KESTRUNE_KERNEL_VARIANTS=1)
endif()

# kestrune_add_kernel_variants(<library> SOURCES <files>... [OPTIONS <flags>...] [LIBS <libraries>...]
#                              [KEEP <symbols>...] [RENAME <C symbols>...] [AVX512 <symbols>...])
# Call it in the folder that creates <library>. The sources are compiled with the library's include
# folders, the given flags and the usage requirements of LIBS; KESTRUNE_KERNEL_VARIANT names the path
# (avx2, avx512) to the preprocessor. Every source sees KESTRUNE_KERNEL_VARIANTS=1 when the option is
# on. AVX512 builds the AVX-512 path as well, keeping the symbols listed after it (C++ entry points
# in the path's namespace; RENAME does not apply to it).
function(kestrune_add_kernel_variants library)
    cmake_parse_arguments(ARG "" "" "SOURCES;OPTIONS;LIBS;KEEP;RENAME;AVX512" ${ARGN})
    if(NOT KESTRUNE_KERNEL_VARIANTS)
        return()
    endif()

    # The test programs over these libraries run their cases on the narrower kernel paths too.
    set_property(GLOBAL APPEND PROPERTY KESTRUNE_KERNEL_LIBRARIES ${library})

    kestrune_add_kernel_path(${library} avx2 "-mavx2;-mfma" "${ARG_KEEP}" "${ARG_RENAME}")
    if(ARG_AVX512)
        set_property(GLOBAL APPEND PROPERTY KESTRUNE_AVX512_KERNEL_LIBRARIES ${library})
        kestrune_add_kernel_path(${library} avx512 "-mavx512f;-mavx512vl;-mavx512bw;-mavx512dq;-mavx2;-mfma"
                                 "${ARG_AVX512}" "")
    endif()
endfunction()

# One path's objects of a library, linked and localised as described above (reads ARG_SOURCES,
# ARG_LIBS and ARG_OPTIONS of the caller).
macro(kestrune_add_kernel_path library variant flags keep rename)
    set(objects ${library}_kernels_${variant})
    add_library(${objects} OBJECT ${ARG_SOURCES})
    target_include_directories(${objects} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_link_libraries(${objects} PRIVATE ${ARG_LIBS})
    target_compile_options(${objects} PRIVATE ${ARG_OPTIONS} ${flags} -fvisibility=hidden -fvisibility-inlines-hidden)
    target_compile_definitions(${objects} PRIVATE KESTRUNE_KERNEL_VARIANT=${variant})

    set(marker kestrune_kernels_${library}_${variant})
    # Written only when its text changes, so that configuring again relinks nothing.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${marker}.ld")
    string(CONCAT text "SECTIONS\n{\n  .text.${marker} :\n  {\n    ${marker}_begin = .;\n    *(.text .text.*)\n"
                  "    ${marker}_end = .;\n  }\n}\n")
    file(CONFIGURE OUTPUT "${script}" CONTENT "${text}")

    set(symbol_options "")
    foreach(symbol IN ITEMS ${keep})
        list(APPEND symbol_options --keep-global-symbol=${symbol})
    endforeach()
    foreach(symbol IN ITEMS ${rename})
        list(APPEND symbol_options --redefine-sym ${symbol}=${symbol}_${variant}
                                   --keep-global-symbol=${symbol}_${variant})
    endforeach()

    set(whole "${CMAKE_CURRENT_BINARY_DIR}/${marker}_whole.o")
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${marker}.o")
    add_custom_command(OUTPUT "${output}"
        COMMAND "${CMAKE_LINKER}" -r --force-group-allocation -T "${script}" -o "${whole}" $<TARGET_OBJECTS:${objects}>
        COMMAND "${CMAKE_OBJCOPY}" ${symbol_options} "${whole}" "${output}"
        DEPENDS ${objects} $<TARGET_OBJECTS:${objects}> "${script}"
        COMMAND_EXPAND_LISTS VERBATIM
        COMMENT "Linking the ${variant} kernels of ${library}")
    set_source_files_properties("${output}" PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    target_sources(${library} PRIVATE "${output}")
endmacro()
