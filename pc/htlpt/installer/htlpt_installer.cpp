// SPDX-License-Identifier: MIT
#include "pc/htlpt/installer/htlpt_installer.h"

#include <span>

#include "pc/common/dos/command_words.h"
#include "pc/common/dos/dos_flags.h"
#include "pc/common/dos/dos_names.h"
#include "pc/htlpt/resident/dos_printing.h"
#include "platform/pc_layout.h"
#include "platform/services.h"

namespace huetrace {
namespace {

static_assert(offsetof(HtlptImage, resident) == 0, "the handlers' record begins the image");

constexpr std::uint8_t printer_vector = 0x17;
constexpr std::uint8_t timer_vector = 0x08;
constexpr std::uint8_t dos_vector = 0x21;
constexpr std::uint8_t first_dos_with_handles = 2;

constexpr const char* usage_text =
    "Usage: HTLPT [LPT1|LPT2|LPT3] [FILE]   prints the port into FILE (HTLPTn.PRN)\r\n"
    "       HTLPT /U                        says where a resident HTLPT prints\r\n";

bool same_word(const char* given, const char* word) {
  for (; *given != 0 && dos_upper(*given) == *word; ++given, ++word) {
  }
  return *given == 0 && *word == 0;
}

// LPT1 to LPT3 as a port number, or printer_port_count for any other word.
std::uint8_t port_named(std::span<const char> word) {
  std::size_t length = 0;
  while (length < word.size() && word[length] != 0)
    ++length;
  return printer_port_named(word.first(length), false);
}

// --- Messages on standard output -----------------------------------------------------------------

void add(HtlptInstaller& installer, std::span<const char> text) {
  for (const char c : text) {
    if (c == 0 || installer.line_length == installer.line.size())
      return;
    installer.line[installer.line_length++] = c;
  }
}

void add(HtlptInstaller& installer, const char* text) {
  for (; *text != 0 && installer.line_length < installer.line.size(); ++text)
    installer.line[installer.line_length++] = *text;
}

void add_port(HtlptInstaller& installer, std::uint8_t port) {
  const char name[] = {'L', 'P', 'T', static_cast<char>('1' + port), 0};
  add(installer, name);
}

void say(Pc& pc, HtlptInstaller& installer) {
  write_file(pc, standard_output, far_address(pc, installer.line.data()), installer.line_length);
  installer.line_length = 0;
}

// "LPTn prints to PATH" of the printer at `at`, which may be another program's.
void add_where(Pc& pc, HtlptInstaller& installer, FarPtr at) {
  add_port(installer, read_byte(pc, at.plus(offsetof(FilePrinter, port))));
  add(installer, " prints to ");
  const FarPtr path = at.plus(offsetof(FilePrinter, file_path));
  for (std::uint16_t i = 0; i + 1 < file_path_capacity; ++i) {
    const auto c = static_cast<char>(read_byte(pc, path.plus(i)));
    if (c == 0)
      break;
    add(installer, std::span<const char>(&c, 1));
  }
  add(installer, "\r\n");
}

// --- The resident copy ---------------------------------------------------------------------------

// A resident HTLPT is where int 17h leads: its record lies at the same offset of its segment as
// this copy's record does of this one.
bool find_resident(Pc& pc, HtlptImage& image, FarPtr& found) {
  const FarPtr own = far_address(pc, &image.resident);
  const FarPtr there{own.offset, get_vector(pc, printer_vector).address.segment};
  if (there.segment == own.segment)
    return false;
  for (std::uint16_t i = 0; i < file_printer_signature.size(); ++i) {
    if (read_byte(pc, there.plus(i)) != static_cast<std::uint8_t>(file_printer_signature[i]))
      return false;
  }
  found = there;
  return true;
}

// --- Installing ----------------------------------------------------------------------------------

struct Request {
  bool report = false;
  bool valid = true;
};

Request read_command_line(Pc& pc, HtlptImage& image) {
  HtlptInstaller& installer = image.installer;
  CommandWords words(pc);
  std::span<char> name(installer.name);
  if (!words.next(name))
    return Request{};
  if (same_word(name.data(), "/U"))
    return Request{true, !words.next(installer.word)};
  if (name[0] == '/')
    return Request{false, false};
  if (const std::uint8_t port = port_named(name); port < printer_port_count) {
    image.resident.port = port;
    name[0] = 0;
    if (!words.next(name))
      return Request{};
  }
  return Request{false, !words.next(installer.word)};
}

// The file's name from the root of its drive, so that it stays the same file whatever folder is
// current later; as given where DOS cannot say (DOS 2).
void settle_file_path(Pc& pc, HtlptImage& image) {
  HtlptInstaller& installer = image.installer;
  FilePrinter& printer = image.resident;
  if (installer.name[0] == 0) {
    constexpr std::array<char, 11> default_name = {"HTLPT1.PRN"};
    constexpr std::size_t port_digit = 5;
    for (std::size_t i = 0; i < default_name.size(); ++i)
      installer.name[i] = default_name[i];
    installer.name[port_digit] = static_cast<char>('1' + printer.port);
  }
  if (!full_path_name(pc, far_address(pc, installer.name.data()),
                      far_address(pc, printer.file_path.data()))) {
    printer.file_path = installer.name;
  }
}

// The file can be written (it is made if it is not there) and is not a device: printing into
// the printer device would come back here.
bool check_file(Pc& pc, HtlptImage& image) {
  HtlptInstaller& installer = image.installer;
  const DosResult opened = open_or_create(pc, far_address(pc, image.resident.file_path.data()));
  if (!opened.ok) {
    add(installer, "HTLPT cannot write ");
    add(installer, image.resident.file_path);
    add(installer, "\r\n");
    return false;
  }
  const bool device = is_device(pc, opened.value);
  if (!close_file(pc, opened.value).ok || device) {
    add(installer, "HTLPT cannot print into ");
    add(installer, image.resident.file_path);
    add(installer, device ? ": it is a device, not a file\r\n" : "\r\n");
    return false;
  }
  return true;
}

void hook(Pc& pc, FilePrinter& printer) {
  printer.previous.printer = get_vector(pc, printer_vector);
  printer.previous.timer = get_vector(pc, timer_vector);
  printer.previous.dos = get_vector(pc, dos_vector);
  set_vector(pc, printer_vector, handler_vector(pc, file_printer_hook, printer.previous.printer));
  set_vector(pc, timer_vector, handler_vector(pc, file_printer_tick, printer.previous.timer));
  set_vector(pc, dos_vector, handler_vector(pc, file_printer_dos_hook, printer.previous.dos));
}

void end(Pc& pc, HtlptInstaller& installer, std::uint8_t exit_code) {
  say(pc, installer);
  terminate(pc, exit_code);
}

}  // namespace

void install_htlpt(Pc& pc) {
  auto& image = own_record<HtlptImage>(pc);
  HtlptInstaller& installer = image.installer;
  FilePrinter& printer = image.resident;
  const Request request = read_command_line(pc, image);
  if (!request.valid) {
    add(installer, usage_text);
    end(pc, installer, htlpt_exit::usage);
    return;
  }
  FarPtr resident;
  if (find_resident(pc, image, resident)) {
    add(installer, "HTLPT is resident until the machine restarts: ");
    add_where(pc, installer, resident);
    end(pc, installer, request.report ? htlpt_exit::installed : htlpt_exit::already_resident);
    return;
  }
  if (request.report) {
    add(installer, "HTLPT is not resident\r\n");
    end(pc, installer, htlpt_exit::already_resident);
    return;
  }
  const DosVersion version = dos_version(pc);
  if (version.major < first_dos_with_handles) {
    add(installer, "HTLPT needs DOS 2.00 or later\r\n");
    say(pc, installer);
    terminate_old_style(pc);  // the only way DOS 1 has
    return;
  }
  printer.dos_flags = find_dos_flags(pc, version);
  if (!printer.dos_flags.found) {
    add(installer, "HTLPT cannot find where this DOS keeps its critical-error flag\r\n");
    end(pc, installer, htlpt_exit::dos_not_recognised);
    return;
  }
  printer.dos3 = version.major >= 3;
  settle_file_path(pc, image);
  if (!check_file(pc, image)) {
    end(pc, installer, htlpt_exit::file_unusable);
    return;
  }
  printer.own_psp = get_psp(pc);
  mark_standard_printer(pc, printer);
  hook(pc, printer);
  add(installer, "HTLPT: ");
  add_where(pc, installer, far_address(pc, &printer));
  say(pc, installer);
  free_memory(pc, read_word(pc, FarPtr{psp::environment_segment, printer.own_psp}));
  stay_resident(pc, htlpt_resident_paragraphs, htlpt_exit::installed);
}

}  // namespace huetrace
