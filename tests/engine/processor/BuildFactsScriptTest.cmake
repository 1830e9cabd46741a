# The build facts script, outside a checkout and in a checkout of its own making:
#   cmake -DSCRIPT=<WriteBuildFacts.cmake> -DGIT=<git> -DWORK=<empty folder> -P BuildFactsScriptTest.cmake
# Fails with a message naming the first fact that is wrong.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/plain" "${WORK}/repo")
# The test's folders lie inside the project's own checkout: git must not find it from there.
set(ENV{GIT_CEILING_DIRECTORIES} "${WORK}")

function(write_facts source output)
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${source}" "-DOUTPUT=${output}" "-DGIT=${GIT}" -P "${SCRIPT}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the script failed on ${source}")
    endif()
endfunction()

function(expect_fact header pattern)
    file(READ "${header}" text)
    if(NOT text MATCHES "${pattern}")
        message(FATAL_ERROR "${header} lacks «${pattern}»:\n${text}")
    endif()
endfunction()

# Outside a checkout: empty texts, time 0, not dirty.
write_facts("${WORK}/plain" "${WORK}/plain.h")
expect_fact("${WORK}/plain.h" "buildCommit = \"\";")
expect_fact("${WORK}/plain.h" "buildTime = 0LL;")
expect_fact("${WORK}/plain.h" "buildDirty = false;")
expect_fact("${WORK}/plain.h" "builtBy = \"\";")

# Unchanged facts leave the header untouched, time stamp included.
file(TIMESTAMP "${WORK}/plain.h" before "%s")
execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1.1)
write_facts("${WORK}/plain" "${WORK}/plain.h")
file(TIMESTAMP "${WORK}/plain.h" after "%s")
if(NOT before STREQUAL after)
    message(FATAL_ERROR "unchanged facts rewrote the header")
endif()

# A commit made on 29 February 2024 at 12:00 in a zone ahead of UTC: its time in UTC.
function(git)
    execute_process(COMMAND "${GIT}" -c user.name=Tester -c user.email=tester@example.invalid -c commit.gpgsign=false ${ARGN}
                    WORKING_DIRECTORY "${WORK}/repo" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "git ${ARGN} failed")
    endif()
endfunction()
git(init -q)
file(WRITE "${WORK}/repo/tracked.txt" "one\n")
git(add tracked.txt)
set(ENV{GIT_COMMITTER_DATE} "2024-02-29T14:30:00+02:30")
set(ENV{GIT_AUTHOR_DATE} "2024-02-29T14:30:00+02:30")
git(commit -q -m first)
set(ENV{USER} "builder")

write_facts("${WORK}/repo" "${WORK}/repo.h")
expect_fact("${WORK}/repo.h" "buildCommit = \"[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]\";")
expect_fact("${WORK}/repo.h" "buildTime = 20240229120000LL;")
expect_fact("${WORK}/repo.h" "buildDirty = false;")
expect_fact("${WORK}/repo.h" "builtBy = \"builder\";")

# A changed tracked file makes the build dirty; an untracked one does not.
file(WRITE "${WORK}/repo/untracked.txt" "new\n")
write_facts("${WORK}/repo" "${WORK}/repo.h")
expect_fact("${WORK}/repo.h" "buildDirty = false;")
file(WRITE "${WORK}/repo/tracked.txt" "two\n")
write_facts("${WORK}/repo" "${WORK}/repo.h")
expect_fact("${WORK}/repo.h" "buildDirty = true;")

# For the build tool: the stamp, touched, depends on the repository's HEAD and index and on every
# tracked file that is there, never on an untracked one; outside a checkout on nothing.
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${WORK}/repo" "-DOUTPUT=${WORK}/repo.h" "-DGIT=${GIT}"
                        "-DSTAMP=${WORK}/repo.stamp" "-DDEPFILE=${WORK}/repo.d" -P "${SCRIPT}" RESULT_VARIABLE status)
file(READ "${WORK}/repo.d" depends)
foreach(watched "${WORK}/repo.stamp:" "/.git/HEAD" "/.git/index" "${WORK}/repo/tracked.txt")
    string(FIND "${depends}" "${watched}" at)
    if(NOT status EQUAL 0 OR at EQUAL -1 OR NOT EXISTS "${WORK}/repo.stamp")
        message(FATAL_ERROR "the dependency file lacks ${watched}:\n${depends}")
    endif()
endforeach()
string(FIND "${depends}" "untracked.txt" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the dependency file names an untracked file:\n${depends}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${WORK}/plain" "-DOUTPUT=${WORK}/plain.h" "-DGIT=${GIT}"
                        "-DSTAMP=${WORK}/plain.stamp" "-DDEPFILE=${WORK}/plain.d" -P "${SCRIPT}")
file(READ "${WORK}/plain.d" depends)
if(NOT depends STREQUAL "${WORK}/plain.stamp:\n")
    message(FATAL_ERROR "outside a checkout the stamp depends on something:\n${depends}")
endif()
