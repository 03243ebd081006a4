// SPDX-License-Identifier: MIT
// htprint: HT's dump engine, unchanged, on a screen snapshot file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/files/replaced_file.h"
#include "host/files/user_file.h"
#include "host/printer/printout.h"
#include "host/sink/printer_sink.h"
#include "host/sink/sink_name.h"
#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_print.h"
#include "pc/ht/dump/dump_screen.h"
#include "platform/pc_layout.h"
#include "programs/htprint/htprint_options.h"
#include "programs/htprint/htprint_preview.h"
#include "programs/htprint/htprint_settings.h"
#include "programs/options/build_version.h"

namespace {

using namespace huetrace;

// The help text of htprint lists these numbers as its exit statuses, so the two must change
// together.
enum ExitStatus : int {
  printed = 0,
  invalid_settings = 1,
  bad_usage_or_snapshot = 2,
  output_failed = 3,
  preview_failed = 4,
};

int fail(ExitStatus status, const std::string& message) {
  std::fprintf(stderr, "htprint: %s\n", message.c_str());
  return status;
}

// What the preview shows that the paper will not: the colours a ribbon does not have, and, for
// those the colour maps chose, what to do about them.
void tell_ignored_inks(const std::vector<printer::IgnoredInkSelection>& ignored_inks) {
  bool from_colour_maps = false;
  for (const printer::IgnoredInkSelection& ignored : ignored_inks) {
    std::fprintf(stderr, "htprint: preview: %s\n", printer::describe(ignored).c_str());
    // One brown or white selection is enough to set the flag, and the advice is then given once,
    // after the whole list.
    from_colour_maps |= ignored.value == ink::brown || ignored.value == ink::white;
  }
  if (from_colour_maps) {
    std::fprintf(stderr,
                 "htprint: the colour maps give some screen colours Brown (7) or White (8), which "
                 "a ribbon does not have: they print in the ink before them. Map those colours to "
                 "ribbon colours (0 to 6) in htcfg (F2) for a printout in the colours chosen\n");
  }
}

// -o as given: a sink by its machine-configuration name, standard output, a device (anything
// that is not a plain file), or a file started afresh.
host::OpenedSink open_output(const std::optional<std::string>& output) {
  if (!output || *output == files::standard_stream)
    return host::standard_output_sink();
  const host::SinkBounds bounds = host::sink_bounds_from_environment();
  if (host::split_sink_name(*output))
    return host::open_printer_sink(*output, bounds);
  struct stat status {};
  if (::stat(output->c_str(), &status) == 0 &&
      (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
    return host::open_printer_sink("device:" + *output, bounds);
  }
  return host::open_replaced_file_sink(*output);
}

// The file -o names, when it names one (not standard output or a command).
std::optional<std::string> output_file(const htprint::Options& options) {
  if (!options.output || *options.output == files::standard_stream)
    return std::nullopt;
  // The prefix is taken off, so file:out.prn is compared with the other files as out.prn.
  const auto sink = host::split_sink_name(*options.output);
  return sink ? sink->path() : options.output;
}

// The stream and the saved settings never go where this run reads from, nor into one file.
host::Expected<host::Done> check_outputs_apart(const htprint::Options& options) {
  std::vector<std::pair<std::string, std::string>> inputs;
  if (options.snapshot != files::standard_stream)
    inputs.emplace_back("the snapshot", options.snapshot);
  if (options.settings_file && *options.settings_file != files::standard_stream)
    inputs.emplace_back("the settings file", *options.settings_file);
  std::vector<std::pair<std::string, std::string>> outputs;
  if (const auto stream = output_file(options))
    outputs.emplace_back("-o", *stream);
  if (options.save_settings_file && *options.save_settings_file != files::standard_stream)
    outputs.emplace_back("--save-settings", *options.save_settings_file);
  for (std::size_t index = 0; index < outputs.size(); ++index) {
    const auto& [option, file] = outputs[index];
    for (const auto& [what, input] : inputs) {
      if (files::same_file(file, input))
        return host::Unexpected(option + " " + file + " is " + what + ": give " + option +
                                " another name");
    }
    for (std::size_t later = index + 1; later < outputs.size(); ++later) {
      if (files::same_file(file, outputs[later].second))
        return host::Unexpected(option + " and " + outputs[later].first + " name one file, " +
                                file);
    }
  }
  return host::Done{};
}

// The files this run reads or writes, which a preview must leave alone.
std::vector<std::filesystem::path> files_in_use(const htprint::Options& options) {
  std::vector<std::filesystem::path> files;
  if (options.snapshot != files::standard_stream)
    files.emplace_back(options.snapshot);
  // An option not given and a lone - are both skipped, as neither names a file that a preview page
  // could replace.
  for (const auto& file : {options.settings_file, options.save_settings_file}) {
    if (file && *file != files::standard_stream)
      files.emplace_back(*file);
  }
  if (const auto stream = output_file(options))
    files.emplace_back(*stream);
  return files;
}

// A PDF preview is titled with the snapshot's name.
printer::DocumentInfo document_info(const htprint::Options& options) {
  // Only the last part of the path is used: shots/menu.png is titled menu.png.
  return {options.snapshot == files::standard_stream
              ? std::string("standard input")
              : std::filesystem::path(options.snapshot).filename().string(),
          std::string("htprint ") + options::project_version};
}

// Text wider than the 8-inch carriage holds in condensed type prints its left part there.
std::optional<std::string> narrow_carriage_note(const host::ScreenSnapshot& snapshot,
                                                const SettingsBlock& settings) {
  const auto* text = std::get_if<host::TextScreen>(&snapshot.screen);
  const std::uint16_t printed = carriage_columns(settings.has(option::wide_printer)).condensed;
  if (text == nullptr || text->columns <= printed)
    return std::nullopt;
  return "the screen is " + std::to_string(text->columns) + " columns wide; the 8-inch carriage " +
         "prints its first " + std::to_string(printed) + ", in condensed type (the 132-column " +
         "printer of the settings prints " + std::to_string(carriage_columns(true).condensed) + ")";
}

// HT's built-in settings, or a settings file's when one is given, with a port the PC has.
host::Expected<SettingsBlock> settings_to_print(const htprint::Options& options) {
  if (!options.settings_file)
    return builtin_block;
  auto read = htprint::read_settings_file(*options.settings_file);
  if (!read)
    return read;
  const SettingsBlock& settings = *read;
  if (settings.lpt_port >= printer_port_count) {
    return host::Unexpected(htprint::settings_file_name(*options.settings_file) +
                            ": its printer port (lpt_port " + std::to_string(settings.lpt_port) +
                            ") is none of LPT1 to LPT3 (0 to 2)");
  }
  return read;
}

// The screens to print, the notes on them told.
host::SnapshotScreensResult load_screens(const htprint::Options& options,
                                         const SettingsBlock& settings) {
  auto loaded = host::load_snapshot_file_screens(
      options.snapshot, options.screen,
      options.all_screens ? host::ScreensWanted::every : host::ScreensWanted::first);
  if (!loaded)
    return loaded;
  const std::string snapshot_name =
      options.snapshot == files::standard_stream ? "standard input" : options.snapshot;
  const host::ScreenSnapshot& first = (*loaded).front();
  for (const std::string& note : first.notes) {
    std::fprintf(stderr, "htprint: %s: %s\n", snapshot_name.c_str(), note.c_str());
  }
  if (const auto note = narrow_carriage_note(first, settings))
    std::fprintf(stderr, "htprint: %s: %s\n", snapshot_name.c_str(), note->c_str());
  return loaded;
}

// Screens after the first go on the same paper, as dumps with no header of their own, and the
// credit line comes after the last. The settings after the dumps, with the header as the first
// dump had it.
host::PrintedSnapshot print_screens(const host::SnapshotScreens& screens,
                                    const SettingsBlock& settings, host::HostPrinterSink& sink) {
  host::PrintedSnapshot result{settings, false};
  for (std::size_t screen = 0; screen < screens.size() && !result.printer_gave_up; ++screen) {
    SettingsBlock dump_settings = result.settings;
    if (screen > 0)
      dump_settings.set(option::no_header);
    const bool last = screen + 1 == screens.size();
    const SeriesPlace place = !last ? SeriesPlace::more_follow
                              : screen == 0 || settings.has(option::no_header) ? SeriesPlace::alone
                                                                               : SeriesPlace::last;
    result =
        host::print_snapshot(screens[screen], dump_settings, sink, ClockKind::real_time, place);
  }
  if (!settings.has(option::no_header))
    result.settings.options &= static_cast<std::uint8_t>(~option::no_header);
  return result;
}

// The rest of the stream delivered. A stalled printer is one failure: the sink says which
// printer and what it held, the engine that it gave up making the rest.
int finish_stream(host::HostPrinterSink& sink, bool printer_gave_up) {
  const auto finished = sink.finish();
  if (!finished) {
    return fail(output_failed, printer_gave_up
                                   ? finished.error() + ", and the rest of the dump was abandoned"
                                   : finished.error());
  }
  if (printer_gave_up) {
    return fail(output_failed, "the printer took nothing for " +
                                   host::seconds_text(host::SinkBounds{}.stall) +
                                   "; the dump was abandoned");
  }
  return printed;
}

// The preview of what the printer took, and what it shows that the paper will not.
int show_preview(const htprint::Options& options, const std::vector<std::uint8_t>& stream,
                 const SettingsBlock& settings) {
  const bool wide = options.preview_wide.value_or(settings.has(option::wide_printer));
  const auto previewed = htprint::write_preview(stream, *options.preview, wide,
                                                document_info(options), files_in_use(options));
  if (!previewed)
    return fail(preview_failed,
                "no preview: " + previewed.error() + " (the printer stream is not affected)");
  const auto& preview = *previewed;
  tell_ignored_inks(preview.ignored_inks);
  if (const auto files = printer::describe_page_files(*options.preview, preview.pages))
    std::fprintf(stderr, "htprint: preview: %s\n", files->c_str());
  return printed;
}

int run(const htprint::Options& options) {
  const auto outputs_apart = check_outputs_apart(options);
  if (!outputs_apart)
    return fail(bad_usage_or_snapshot, outputs_apart.error());
  const auto settings = settings_to_print(options);
  if (!settings)
    return fail(invalid_settings, settings.error());
  const auto loaded = load_screens(options, *settings);
  if (!loaded)
    return fail(bad_usage_or_snapshot, loaded.error().message());

  if (!options.output && ::isatty(STDOUT_FILENO)) {
    return fail(
        bad_usage_or_snapshot,
        "the printer stream is binary: not writing it to a terminal (use -o FILE, or -o -)");
  }
  auto opened = open_output(options.output);
  if (!opened)
    return fail(output_failed, opened.error());
  auto& printer = **opened;
  printer.tell_notes_to(
      [](const std::string& note) { std::fprintf(stderr, "htprint: %s\n", note.c_str()); });
  htprint::CopyingSink copy(printer);
  host::HostPrinterSink& sink = options.preview ? copy : printer;
  const host::PrintedSnapshot result = print_screens(*loaded, *settings, sink);
  int status = finish_stream(sink, result.printer_gave_up);
  if (options.save_settings_file) {
    const auto saved = htprint::write_settings_file(*options.save_settings_file, result.settings);
    if (!saved)
      status = fail(output_failed, saved.error());
  }
  // A failed preview is the run's failure only when the stream went well.
  if (options.preview) {
    const int previewed = show_preview(options, copy.stream(), result.settings);
    if (status == printed)
      status = previewed;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  htprint::Options options;
  if (const auto answered = options::read_command_line(htprint::command_line, argc, argv, options,
                                                       bad_usage_or_snapshot)) {
    return *answered;
  }
  // Called ahead of run, so that it is in effect before the first output is opened.
  huetrace::files::report_size_limit_as_write_error();
  return run(options);
}
