# Writes the build facts header (see BuildFacts.cmake). Script mode:
#   cmake -DSOURCE_DIR=<checkout> -DOUTPUT=<header> [-DGIT=<git>] -P WriteBuildFacts.cmake
# The header is replaced only when its text changes, so its time stamp, and with it every object
# that includes it, stays put while the facts do.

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
