# SPDX-License-Identifier: MIT
# Writes OUTPUT, the definitions of build_version.h: VERSION, and the description of the git
# checkout in SOURCE_DIR when there is one. Run at every build; the file changes only when the
# description does, so nothing is rebuilt otherwise.
set(description "")
find_program(git NAMES git)
if(git)
  # Only a checkout of these sources: not one that merely holds an unpacked copy of them.
  execute_process(
    COMMAND ${git} --no-optional-locks rev-parse --show-toplevel
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE top
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  file(REAL_PATH "${SOURCE_DIR}" source_real)
  if(top)
    file(REAL_PATH "${top}" top)
  endif()
endif()
if(git AND top STREQUAL source_real)
  # --no-optional-locks: describing the checkout never writes into it while someone works there.
  execute_process(
    COMMAND ${git} --no-optional-locks describe --always --tags --dirty
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE description
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE result
    ERROR_QUIET)
  if(NOT result EQUAL 0)
    set(description "")
  endif()
endif()
set(text "#include \"programs/options/build_version.h\"

namespace huetrace::options {

const char* const project_version = \"${VERSION}\";
const char* const checkout_description = \"${description}\";

}  // namespace huetrace::options
")
set(previous "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} previous)
endif()
if(NOT previous STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
