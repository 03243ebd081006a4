/* A tiny-model .COM program: one segment, the image from offset 0x100 on.
 *
 * The resident part (everything not compiled into a "transient/" folder) comes first and ends
 * with the program record (section .resident_image). A program whose record ends with memory
 * that is only used once it stays resident defines huetrace_overlay_start there: the transient
 * part (start-up code, installer, its texts) is linked over it, so staying resident keeps exactly
 * the resident part. The resident part may not refer to the transient part. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .entry : { *(.entry) }

  .resident : {
    EXCLUDE_FILE(*/transient/*) *(.text .text.*)
    EXCLUDE_FILE(*/transient/*) *(.rodata .rodata.*)
    EXCLUDE_FILE(*/transient/*) *(.data .data.*)
    EXCLUDE_FILE(*/transient/*) *(.bss .bss.* COMMON)
    . = ALIGN(16);
    *(.resident_image)
  }
  huetrace_resident_end = .;

  PROVIDE(huetrace_overlay_start = .);
  . = huetrace_overlay_start;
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
