# Writes the build facts header (see BuildFacts.cmake). Script mode:
#   cmake -DSOURCE_DIR=<checkout> -DOUTPUT=<header> [-DGIT=<git>] [-DSTAMP=<file> -DDEPFILE=<file>]
#         -P WriteBuildFacts.cmake
# The header is replaced only when its text changes, so its time stamp, and with it every object
# that includes it, stays put while the facts do. With STAMP and DEPFILE it also writes the build
# tool's dependency file: STAMP depends on the existing files whose change can change a fact; then
# STAMP is touched.

set(commit "")
set(time 0)
set(dirty false)
set(built_by "")

function(run_git result)
    execute_process(COMMAND "${GIT}" ${ARGN} WORKING_DIRECTORY "${SOURCE_DIR}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0)
        set(${result} "${output}" PARENT_SCOPE)
    else()
        set(${result} "" PARENT_SCOPE)
    endif()
endfunction()

if(GIT AND EXISTS "${GIT}")
    run_git(hash rev-parse --verify --short=7 HEAD)
    string(TOLOWER "${hash}" hash)
    if(hash MATCHES "^[0-9a-f]+$")
        set(commit "${hash}")

        # The commit's time, not the clock's: the same checkout always gives the same facts.
        set(ENV{TZ} "UTC")
        run_git(stamp show -s --no-show-signature --date=format-local:%Y%m%d%H%M%S --format=%cd HEAD)
        if(stamp MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
            string(REGEX REPLACE "^0+" "" time "${stamp}")
        endif()

        run_git(changes status --porcelain --untracked-files=no)
        if(NOT changes STREQUAL "")
            set(dirty true)
        endif()

        # The account name, kept to the characters an account name has.
        set(account "$ENV{USER}")
        if(account STREQUAL "")
            set(account "$ENV{LOGNAME}")
        endif()
        if(account STREQUAL "")
            execute_process(COMMAND id -un OUTPUT_VARIABLE account ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        endif()
        string(REGEX REPLACE "[^A-Za-z0-9._-]" "" built_by "${account}")
    endif()
endif()

set(text "#pragma once

// Written by cmake/WriteBuildFacts.cmake from the checkout at build time; do not edit.
namespace kestruneamp::generated
{
inline constexpr const char* buildCommit = \"${commit}\";
inline constexpr long long buildTime = ${time}LL;
inline constexpr bool buildDirty = ${dirty};
inline constexpr const char* builtBy = \"${built_by}\";
} // namespace kestruneamp::generated
")

set(previous "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()

if(DEFINED STAMP AND DEFINED DEPFILE)
    set(watched "")
    if(NOT commit STREQUAL "")
        run_git(git_dir rev-parse --absolute-git-dir)
        run_git(common_dir rev-parse --git-common-dir)
        run_git(ref rev-parse --symbolic-full-name HEAD)
        get_filename_component(common_dir "${common_dir}" ABSOLUTE BASE_DIR "${SOURCE_DIR}")
        run_git(tracked -c core.quotePath=false ls-files)
        string(REPLACE "\n" ";" tracked "${tracked}")
        list(TRANSFORM tracked PREPEND "${SOURCE_DIR}/")
        foreach(file "${git_dir}/HEAD" "${git_dir}/index" "${git_dir}/logs/HEAD" "${common_dir}/packed-refs"
                     "${common_dir}/${ref}" ${tracked})
            # A file that is not there would make the build tool run this on every build.
            if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
                string(REPLACE " " "\\ " file "${file}")
                string(APPEND watched " \\\n  ${file}")
            endif()
        endforeach()
    endif()
    file(WRITE "${DEPFILE}" "${STAMP}:${watched}\n")
    file(TOUCH "${STAMP}")
endif()
