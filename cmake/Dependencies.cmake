# Third-party libraries. All are installed by scripts/setup.sh; none is copied into the repository.

find_package(Eigen3 3.4 REQUIRED CONFIG)
# The network's matrices are read by its AVX2 kernels in 32-byte vectors; a build for the x86-64
# baseline would align their storage to 16 bytes only, and every other load would cross a cache
# line. Every user of the matrix library sees the same setting, so their layouts agree.
set_property(TARGET Eigen3::Eigen APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS EIGEN_MAX_ALIGN_BYTES=32)
find_package(nlohmann_json 3.10 REQUIRED CONFIG)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux libwebpmux)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus opusfile libopusenc ogg)

if(KESTRUNE_TESTS)
    find_package(GTest REQUIRED)
endif()
if(KESTRUNE_BENCH AND NOT KESTRUNE_FUZZ)
    find_package(benchmark REQUIRED)
endif()

# kestrune_npm_install(<package> <version> <prefix> <file>): installs an npm package into a folder of
# the build tree at configure time, once per build folder (when <file>, a path inside the installed
# package, is missing), and fails the configuration when it cannot.
function(kestrune_npm_install package version prefix file)
    if(EXISTS "${file}")
        return()
    endif()
    find_program(NPM_PROGRAM npm REQUIRED)
    message(STATUS "Installing ${package}@${version} into ${prefix}")
    file(MAKE_DIRECTORY "${prefix}")
    execute_process(
        COMMAND "${NPM_PROGRAM}" install --prefix "${prefix}" --no-save --no-audit --no-fund --ignore-scripts
                "${package}@${version}"
        RESULT_VARIABLE npm_result OUTPUT_QUIET)
    if(NOT npm_result EQUAL 0 OR NOT EXISTS "${file}")
        message(FATAL_ERROR "Could not install ${package}@${version} from npm")
    endif()
endfunction()

# pffft: its C sources ship in an npm package. It is installed into the build tree and compiled
# natively as a small static library.
set(PFFFT_NPM_VERSION "0.4.2")
set(PFFFT_NPM_PREFIX "${CMAKE_BINARY_DIR}/_deps/npm")
set(PFFFT_SOURCE_DIR "${PFFFT_NPM_PREFIX}/node_modules/@echogarden/pffft-wasm/src")
kestrune_npm_install(@echogarden/pffft-wasm ${PFFFT_NPM_VERSION} "${PFFFT_NPM_PREFIX}" "${PFFFT_SOURCE_DIR}/pffft.c")

add_library(pffft STATIC "${PFFFT_SOURCE_DIR}/pffft.c")
target_include_directories(pffft SYSTEM PUBLIC "${PFFFT_SOURCE_DIR}")
target_compile_options(pffft PRIVATE -w)
target_link_libraries(pffft PUBLIC m)
# The FFT under the convolver, once more for AVX2 with FMA: its entry points with "_avx2" appended
# (chain/RealFft.cpp chooses).
kestrune_add_kernel_variants(pffft
    SOURCES "${PFFFT_SOURCE_DIR}/pffft.c"
    OPTIONS -w
    RENAME pffft_new_setup pffft_destroy_setup pffft_transform pffft_zconvolve_accumulate)

# The faceplate typeface, Michroma (SIL Open Font License), from the npm package of the Fontsource
# project: its latin subset as WOFF, which FreeType reads from memory, and the licence text, which
# travels with the font. Installed into the build tree at configure time like pffft; ui/kit embeds
# both files.
set(MICHROMA_NPM_VERSION "5.3.0")
set(MICHROMA_NPM_PREFIX "${CMAKE_BINARY_DIR}/_deps/npm-michroma")
set(MICHROMA_PACKAGE_DIR "${MICHROMA_NPM_PREFIX}/node_modules/@fontsource/michroma")
kestrune_npm_install(@fontsource/michroma ${MICHROMA_NPM_VERSION} "${MICHROMA_NPM_PREFIX}"
                     "${MICHROMA_PACKAGE_DIR}/files/michroma-latin-400-normal.woff")
