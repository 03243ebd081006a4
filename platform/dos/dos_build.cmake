# SPDX-License-Identifier: MIT
# .COM programs for a real-mode DOS PC, built from the freestanding sources with g++ -m16 (the
# 16-bit C++ headers come with g++-multilib), ld and objcopy. Where that toolchain is missing the
# programs are not built, and HUETRACE_DOS_BUILD is OFF. Included by every folder that builds DOS
# programs; the toolchain is checked once.

find_program(HUETRACE_DOS_CXX NAMES g++)
find_program(HUETRACE_DOS_LD NAMES ld)
find_program(HUETRACE_DOS_OBJCOPY NAMES objcopy)

set(HUETRACE_DOS_FLAGS
    -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic
    -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector -std=c++20 -Os
    # Unused code and data are dropped at link time, so each program keeps only what it calls.
    -ffunction-sections -fdata-sections
    # Four-byte stack alignment: every byte of the resident stack counts.
    -mpreferred-stack-boundary=2 -mregparm=3
    # Static data at its type's alignment (the 32 bytes GCC gives larger objects for vector loads
    # only leave holes in real mode): every byte kept resident counts.
    -malign-data=abi
    -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -I${PROJECT_SOURCE_DIR}
    -I${PROJECT_SOURCE_DIR}/platform/dos/screens)
if(HUETRACE_WERROR)
  list(APPEND HUETRACE_DOS_FLAGS -Werror)
endif()

if(NOT DEFINED CACHE{HUETRACE_DOS_BUILD})
  set(HUETRACE_DOS_BUILD OFF CACHE INTERNAL "whether the 16-bit toolchain works")
  if(HUETRACE_DOS_CXX AND HUETRACE_DOS_LD AND HUETRACE_DOS_OBJCOPY)
    file(WRITE ${CMAKE_BINARY_DIR}/dos_toolchain_check.cpp "#include <array>\n")
    execute_process(
      COMMAND ${HUETRACE_DOS_CXX} ${HUETRACE_DOS_FLAGS} -c
              ${CMAKE_BINARY_DIR}/dos_toolchain_check.cpp -o ${CMAKE_BINARY_DIR}/dos_toolchain_check.o
      RESULT_VARIABLE check_result OUTPUT_QUIET ERROR_QUIET)
    if(check_result EQUAL 0)
      set(HUETRACE_DOS_BUILD ON CACHE INTERNAL "whether the 16-bit toolchain works")
    endif()
  endif()
  if(NOT HUETRACE_DOS_BUILD)
    message(STATUS "DOS programs not built: g++ cannot compile 16-bit code (install g++-multilib)")
  endif()
endif()

set(HUETRACE_DOS_PLATFORM_SOURCES
    ${PROJECT_SOURCE_DIR}/platform/dos/com_start.S
    ${PROJECT_SOURCE_DIR}/platform/dos/handler_entry.S
    ${PROJECT_SOURCE_DIR}/platform/dos/primitives.cpp
    ${PROJECT_SOURCE_DIR}/platform/dos/runtime.cpp
    ${PROJECT_SOURCE_DIR}/platform/dos/start.cpp)
set(HUETRACE_DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/platform/dos/com.ld)

# huetrace_dos_program(NAME OUTPUT file.COM RESIDENT sources... [TRANSIENT sources...])
# RESIDENT sources (the platform's come with them) stay in memory when the program terminates and
# stays resident; TRANSIENT sources are linked behind them and given back. A map file is written
# next to the program.
function(huetrace_dos_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT" "RESIDENT;TRANSIENT")
  set(objects)
  foreach(part resident transient)
    string(TOUPPER ${part} list)
    set(sources ${arg_${list}})
    if(part STREQUAL "resident")
      list(PREPEND sources ${HUETRACE_DOS_PLATFORM_SOURCES})
    endif()
    foreach(source ${sources})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
      # The linker script tells the parts apart by this folder name.
      set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}/${part}/${relative}.o)
      get_filename_component(object_folder ${object} DIRECTORY)
      file(MAKE_DIRECTORY ${object_folder})
      add_custom_command(
        OUTPUT ${object}
        COMMAND ${HUETRACE_DOS_CXX} ${HUETRACE_DOS_FLAGS} -MD -MF ${object}.d -c ${source}
                -o ${object}
        DEPENDS ${source}
        DEPFILE ${object}.d
        COMMENT "Compiling ${relative} for DOS (${name})"
        VERBATIM)
      list(APPEND objects ${object})
    endforeach()
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${arg_OUTPUT})
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}/${name}.elf)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${HUETRACE_DOS_LD} -m elf_i386 -nostdlib --gc-sections
            -z noexecstack --no-warn-rwx-segments -T ${HUETRACE_DOS_LINKER_SCRIPT}
            -Map=${CMAKE_CURRENT_BINARY_DIR}/${name}/${name}.map -o ${elf} ${objects}
    COMMAND ${HUETRACE_DOS_OBJCOPY} -O binary ${elf} ${output}
    DEPENDS ${objects} ${HUETRACE_DOS_LINKER_SCRIPT}
    COMMENT "Linking ${arg_OUTPUT}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${output})
endfunction()
