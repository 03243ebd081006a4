// SPDX-License-Identifier: MIT
// HTTEST.COM: the test suite's hands on a resident HT in DOSBox and on FreeDOS.
//
//   HTTEST TEXT FILE   draws a text screen through the BIOS, has HT dump it, saves it to FILE
//   HTTEST CGA FILE    the same with a CGA graphics screen; FILE gets a colour number per pixel
//   HTTEST EGA FILE    the same with an EGA graphics screen of 320 x 200 in 16 colours
//   HTTEST SAVE FILE   saves the text screen as it is (character and attribute bytes)
//   HTTEST STACK FILE  writes how many bytes of HT's resident stack have ever been used, and how
//                      many it has
//   HTTEST MEMORY FILE writes how many bytes of memory HT keeps: its blocks in DOS's chain
//   HTTEST SHOW CGA    draws the CGA (or EGA) graphics screen and keeps it until a key is
//                      pressed, for a test outside the machine to take and to print with the
//                      activation key; the byte at 0040:00F0 (the BIOS's inter-application
//                      area) is 1 meanwhile
//
// DOSBox gives software no way to put a chosen byte at the keyboard port: the keyboard answers
// every command with its acknowledge byte and nothing else. So the activation key is "pressed" by
// pointing HT's key sequence at that byte and having the keyboard send it four times, each
// arriving through IRQ 1 and int 09h like a key.
//
// Exit codes: 0 done, 1 usage, 2 no resident HT, 3 the file could not be written.
#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/ht/resident/resident_image.h"
#include "platform/dos/dos_pc.h"
#include "platform/pc_layout.h"
#include "platform/services.h"
#include "tests/programs/dos/dos_test_kit.h"

namespace huetrace {
namespace {

constexpr std::uint8_t keyboard_acknowledge = 0xFA;
constexpr std::uint8_t keyboard_enable = 0xF4;  // a command the keyboard acknowledges
constexpr std::uint16_t ticks_between_keys = 2;
constexpr std::uint16_t ticks_for_the_dump = 36;

constexpr std::uint8_t text_mode = 0x03;
constexpr std::uint16_t text_bytes = 80 * 25 * 2;

// The graphics screens drawn: 320 x 200 in the mode's colours.
struct GraphicsMode {
  std::uint8_t mode;
  std::uint8_t colours;
};
constexpr GraphicsMode cga_screen{0x04, 4};
constexpr GraphicsMode ega_screen{0x0D, 16};
constexpr std::uint16_t graphics_width = 320;
constexpr std::uint16_t graphics_height = 200;

struct HtTest {
  std::array<char, 80> file_name = {};
  std::array<std::uint8_t, graphics_width> row = {};
  std::array<char, 16> line = {};
};

constinit HtTest test;

// The resident image of HT, found by its banner in the segment that int 16h leads to, and told
// apart from a copy of the banner elsewhere by the settings and key table around it.
bool find_image(Pc& pc, FarPtr& image) {
  const std::uint16_t segment = get_vector(pc, 0x16).address.segment;
  constexpr std::size_t banner_at = offsetof(ResidentImage, banner);
  constexpr std::size_t settings_at = offsetof(ResidentImage, settings);
  constexpr std::size_t table_at = offsetof(ResidentImage, hot_key_table);
  constexpr std::size_t fixed_banner_characters = 12;
  for (std::uint32_t offset = 0; offset + sizeof(ResidentImage) <= 0x10000; ++offset) {
    const FarPtr base{static_cast<std::uint16_t>(offset), segment};
    bool same = true;
    for (std::size_t i = 0; i < fixed_banner_characters && same; ++i)
      same =
          read_byte(pc, base.plus(banner_at + i)) == static_cast<std::uint8_t>(initial_banner[i]);
    for (std::size_t i = 0; i < hot_key_entries.size() && same; ++i) {
      same = read_byte(pc, base.plus(table_at + i * sizeof(HotKeyEntry))) ==
             hot_key_entries[i].scan_code;
    }
    if (same && read_byte(pc, base.plus(settings_at + 1)) == builtin_block.magic[0]) {
      image = base;
      return true;
    }
  }
  return false;
}

void press_activation_key(Pc& pc, FarPtr image) {
  const FarPtr codes =
      image.plus(offsetof(ResidentImage, hot_key_sequence) + offsetof(HotKeySequence, codes));
  std::array<std::uint8_t, hot_key_sequence_length> kept = {};
  for (std::uint8_t i = 0; i < hot_key_sequence_length; ++i) {
    kept[i] = read_byte(pc, codes.plus(i));
    write_byte(pc, codes.plus(i), keyboard_acknowledge);
  }
  for (std::uint8_t i = 0; i < hot_key_sequence_length; ++i) {
    out_byte(pc, port::keyboard_data, keyboard_enable);
    dos_test::wait_ticks(pc, ticks_between_keys);
  }
  // The dump runs inside a timer tick of this wait, so it is over when the wait is.
  dos_test::wait_ticks(pc, ticks_for_the_dump);
  for (std::uint8_t i = 0; i < hot_key_sequence_length; ++i)
    write_byte(pc, codes.plus(i), kept[i]);
}

void draw_text_screen(Pc& pc) {
  set_video_mode(pc, text_mode);
  for (std::uint8_t row = 0; row < 25; ++row) {
    for (std::uint8_t column = 0; column < 80; ++column) {
      set_cursor_position(pc, 0, column, row);
      Registers regs = call_registers(pc);
      regs.ax = make_word(0x09, static_cast<std::uint8_t>(0x20 + (row * 80 + column) % 0xE0));
      regs.bx = make_word(0, static_cast<std::uint8_t>((row + column) % 16 | (row / 3 % 8) << 4));
      regs.cx = 1;
      interrupt(pc, 0x10, regs);
    }
  }
  set_cursor_position(pc, 0, 0, 24);
}

void draw_graphics_screen(Pc& pc, GraphicsMode screen) {
  set_video_mode(pc, screen.mode);
  for (std::uint16_t y = 0; y < graphics_height; ++y) {
    for (std::uint16_t x = 0; x < graphics_width; ++x) {
      write_pixel(pc, 0, x, y,
                  static_cast<std::uint8_t>((x / 10 + y / 10 + x / 80) % screen.colours));
    }
  }
}

bool save_text(Pc& pc, std::uint16_t handle) {
  const DosResult wrote =
      write_file(pc, handle, FarPtr{0, display::colour_text_segment}, text_bytes);
  return wrote.ok && wrote.value == text_bytes;
}

bool save_graphics(Pc& pc, std::uint16_t handle) {
  for (std::uint16_t y = 0; y < graphics_height; ++y) {
    for (std::uint16_t x = 0; x < graphics_width; ++x)
      test.row[x] = read_pixel(pc, 0, x, y);
    const DosResult wrote =
        write_file(pc, handle, far_address(pc, test.row.data()), graphics_width);
    if (!wrote.ok || wrote.value != graphics_width)
      return false;
  }
  return true;
}

std::size_t put_number(std::size_t at, std::uint32_t value) {
  std::array<char, 10> digits = {};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0)
    test.line[at++] = digits[--count];
  return at;
}

bool save_line(Pc& pc, std::uint16_t handle, std::size_t length) {
  const DosResult wrote =
      write_file(pc, handle, far_address(pc, test.line.data()), static_cast<std::uint16_t>(length));
  return wrote.ok;
}

// "USED SIZE": the platform's resident stack is all zeros until used, so the lowest byte ever
// written tells how deep it went.
bool save_stack_use(Pc& pc, std::uint16_t handle, std::uint16_t segment) {
  const FarPtr stack{resident_stack_offset, segment};
  std::uint16_t untouched = 0;
  while (untouched < resident_stack_bytes && read_byte(pc, stack.plus(untouched)) == 0)
    ++untouched;
  std::size_t length = put_number(0, static_cast<std::uint16_t>(resident_stack_bytes - untouched));
  test.line[length++] = ' ';
  length = put_number(length, resident_stack_bytes);
  return save_line(pc, handle, length);
}

// DOS's memory blocks, each behind a paragraph that says whether another follows, whose program
// owns it and how many paragraphs it has.
namespace memory_block {
constexpr std::uint16_t kind = 0, owner = 1, paragraphs = 3;
constexpr std::uint8_t last = 'Z', more = 'M';
}  // namespace memory_block

// The paragraphs of every block HT's PSP owns (int 16h leads to HT, whose code segment is its PSP),
// found by walking the chain from the first block, which DOS names at ES:BX - 2 of AH=52h.
bool save_memory_use(Pc& pc, std::uint16_t handle, std::uint16_t psp) {
  Registers regs = call_registers(pc);
  regs.set_ah(0x52);
  regs = dos_call(pc, regs);
  std::uint16_t block = read_word(pc, regs.es_bx().plus(static_cast<std::uint16_t>(-2)));
  std::uint32_t kept = 0;
  for (;;) {
    const std::uint8_t kind = read_byte(pc, FarPtr{memory_block::kind, block});
    if (kind != memory_block::more && kind != memory_block::last)
      return false;  // the chain is broken
    const std::uint16_t paragraphs = read_word(pc, FarPtr{memory_block::paragraphs, block});
    if (read_word(pc, FarPtr{memory_block::owner, block}) == psp)
      kept += std::uint32_t{paragraphs} * 16;
    if (kind == memory_block::last)
      break;
    block = static_cast<std::uint16_t>(block + 1 + paragraphs);
  }
  return save_line(pc, handle, put_number(0, kept));
}

enum class Command { none, text, cga, ega, save, stack, memory, show };

struct CommandName {
  const char* word;
  Command command;
};

constexpr std::array<CommandName, 7> command_names = {{
    {"TEXT", Command::text},
    {"CGA", Command::cga},
    {"EGA", Command::ega},
    {"SAVE", Command::save},
    {"STACK", Command::stack},
    {"MEMORY", Command::memory},
    {"SHOW", Command::show},
}};

constexpr FarPtr shown_flag{0xF0, 0x40};

void show_until_key(Pc& pc, GraphicsMode screen) {
  draw_graphics_screen(pc, screen);
  write_byte(pc, shown_flag, 1);
  read_keystroke(pc);
  write_byte(pc, shown_flag, 0);
  set_video_mode(pc, text_mode);
}

// The two words of the command line: the command, and the file name into file_name.
Command read_command(Pc& pc) {
  dos_test::CommandWords words(pc);
  std::array<char, 8> word = {};
  if (!words.next(word) || !words.next(test.file_name))
    return Command::none;
  for (const CommandName& name : command_names) {
    if (dos_test::same_text(name.word, word.data()))
      return name.command;
  }
  return Command::none;
}

}  // namespace

int dos_program_main(Pc& pc) {
  use_program_data(pc, &test);
  const Command command = read_command(pc);
  if (command == Command::none)
    return 1;
  if (command == Command::show) {
    const char* name = test.file_name.data();
    if (!dos_test::same_text(name, "CGA") && !dos_test::same_text(name, "EGA"))
      return 1;
    show_until_key(pc, dos_test::same_text(name, "CGA") ? cga_screen : ega_screen);
    return 0;
  }
  const bool graphics = command == Command::cga || command == Command::ega;
  FarPtr image;
  if ((command == Command::text || graphics) && !find_image(pc, image))
    return 2;
  if (command == Command::text) {
    draw_text_screen(pc);
    press_activation_key(pc, image);
  } else if (graphics) {
    draw_graphics_screen(pc, command == Command::cga ? cga_screen : ega_screen);
    press_activation_key(pc, image);
  }
  const DosResult created = create_file(pc, far_address(pc, test.file_name.data()));
  if (!created.ok)
    return 3;
  bool saved = false;
  if (command == Command::stack) {
    saved = save_stack_use(pc, created.value, get_vector(pc, 0x16).address.segment);
  } else if (command == Command::memory) {
    saved = save_memory_use(pc, created.value, get_vector(pc, 0x16).address.segment);
  } else if (graphics) {
    saved = save_graphics(pc, created.value);
  } else {
    saved = save_text(pc, created.value);
  }
  saved = close_file(pc, created.value).ok && saved;
  if (graphics)
    set_video_mode(pc, text_mode);
  return saved ? 0 : 3;
}

}  // namespace huetrace
