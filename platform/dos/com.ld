/* SPDX-License-Identifier: MIT */
/* A tiny-model .COM program: one segment, the image from offset 0x100 on.
 *
 * The resident part (everything not compiled into a "transient/" folder) comes first and ends
 * with the program record (section .resident_image); the transient part (start-up code, and a
 * resident program's installer with its texts) follows, and staying resident gives it back. A
 * record whose last fields are only needed before that defines huetrace_resident_end where they
 * begin. The resident part may not refer to the transient part. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .entry : { *(.entry) }
  .stack ALIGN(16) : {
    huetrace_resident_stack = .;
    *(.resident_stack)
  } =0
  /* Where dos_pc.h says it is. */
  ASSERT(huetrace_resident_stack == 0x110, "the resident stack is not at offset 0x110")

  .resident : {
    EXCLUDE_FILE(*/transient/*) *(.text .text.*)
    EXCLUDE_FILE(*/transient/*) *(.rodata .rodata.*)
    EXCLUDE_FILE(*/transient/*) *(.data .data.*)
    EXCLUDE_FILE(*/transient/*) *(.bss .bss.* COMMON)
    . = ALIGN(16);
    *(.resident_image)
  }
  PROVIDE(huetrace_resident_end = .);

  .transient : {
    *(.transient.rodata)
    *(.rodata .rodata.*)
    *(.transient.text)
    *(.text .text.*)
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(.init_array .init_array.*))
    __init_array_end = .;
    *(.bss .bss.* COMMON)
    /* Written out, so that the file holds every byte of the image, zeros included. */
    BYTE(0)
  }
  huetrace_image_end = .;

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.fini_array*) *(.text.exit*) }
}

NOCROSSREFS_TO(.transient .resident)
