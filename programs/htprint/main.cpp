// htprint: HT's dump engine, unchanged, on a screen snapshot file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/user_file.h"
#include "host/sink/printer_sink.h"
#include "host/sink/sink_name.h"
#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_print.h"
#include "platform/pc_layout.h"
#include "programs/htprint/htprint_options.h"
#include "programs/htprint/htprint_preview.h"
#include "programs/htprint/htprint_settings.h"

namespace {

using namespace huetrace;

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

// -o as given: a sink by its machine-configuration name, standard output, a device (anything
// that is not a plain file), or a file started afresh.
host::OpenedSink open_output(const std::optional<std::string>& output) {
  if (!output || *output == "-")
    return host::standard_output_sink();
  if (host::split_sink_name(*output))
    return host::open_printer_sink(*output);
  struct stat status {};
  if (::stat(output->c_str(), &status) == 0 &&
      (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
    return host::open_printer_sink("device:" + *output);
  }
  return host::open_replaced_file_sink(*output);
}

// The file -o names, when it names one (not standard output or a command).
std::optional<std::string> output_file(const htprint::Options& options) {
  if (!options.output || *options.output == "-")
    return std::nullopt;
  const auto sink = host::split_sink_name(*options.output);
  return sink ? sink->path() : options.output;
}

// The stream and the saved settings never go where this run reads from, nor into one file.
host::Expected<host::Done> check_outputs_apart(const htprint::Options& options) {
  std::vector<std::pair<std::string, std::string>> inputs{{"the snapshot", options.snapshot}};
  if (options.settings_file)
    inputs.emplace_back("the settings file", *options.settings_file);
  std::vector<std::pair<std::string, std::string>> outputs;
  if (const auto stream = output_file(options))
    outputs.emplace_back("-o", *stream);
  if (options.save_settings_file)
    outputs.emplace_back("--save-settings", *options.save_settings_file);
  for (std::size_t index = 0; index < outputs.size(); ++index) {
    const auto& [option, file] = outputs[index];
    for (const auto& [what, input] : inputs) {
      if (files::same_file(file, input))
        return option + " " + file + " is " + what + ": give " + option + " another name";
    }
    for (std::size_t later = index + 1; later < outputs.size(); ++later) {
      if (files::same_file(file, outputs[later].second))
        return option + " and " + outputs[later].first + " name one file, " + file;
    }
  }
  return host::Done{};
}

// The files this run reads or writes, which a preview must leave alone.
std::vector<std::filesystem::path> files_in_use(const htprint::Options& options) {
  std::vector<std::filesystem::path> files{options.snapshot};
  for (const auto& file : {options.settings_file, options.save_settings_file}) {
    if (file)
      files.emplace_back(*file);
  }
  if (const auto stream = output_file(options))
    files.emplace_back(*stream);
  return files;
}

int run(const htprint::Options& options) {
  const auto outputs_apart = check_outputs_apart(options);
  if (const auto* clash = host::error_of(outputs_apart))
    return fail(bad_usage_or_snapshot, *clash);
  SettingsBlock settings = builtin_block;
  if (options.settings_file) {
    auto read = htprint::read_settings_file(*options.settings_file);
    if (const auto* error = host::error_of(read))
      return fail(invalid_settings, *error);
    settings = std::get<SettingsBlock>(read);
    if (settings.lpt_port >= printer_port_count) {
      return fail(invalid_settings, *options.settings_file + ": its printer port (lpt_port " +
                                        std::to_string(settings.lpt_port) +
                                        ") is none of LPT1 to LPT3 (0 to 2)");
    }
  }

  const auto loaded = host::load_snapshot_file(options.snapshot, options.screen);
  if (const auto* error = host::error_of(loaded))
    return fail(bad_usage_or_snapshot, error->message());
  const auto& snapshot = std::get<host::ScreenSnapshot>(loaded);
  for (const std::string& note : snapshot.notes) {
    std::fprintf(stderr, "htprint: %s: %s\n", options.snapshot.c_str(), note.c_str());
  }

  if (!options.output && ::isatty(STDOUT_FILENO)) {
    return fail(
        bad_usage_or_snapshot,
        "the printer stream is binary: not writing it to a terminal (use -o FILE, or -o -)");
  }
  auto opened = open_output(options.output);
  if (const auto* error = host::error_of(opened))
    return fail(output_failed, *error);
  auto& printer = *std::get<std::unique_ptr<host::HostPrinterSink>>(opened);
  htprint::CopyingSink copy(printer);
  host::HostPrinterSink& sink = options.preview ? copy : printer;
  const host::PrintedSnapshot result = host::print_snapshot(snapshot, settings, sink);
  int status = printed;
  const auto finished = sink.finish();
  if (const auto* error = host::error_of(finished))
    status = fail(output_failed, *error);
  if (result.printer_gave_up) {
    status = fail(output_failed, "the printer took nothing for 30 seconds; the dump was abandoned");
  }
  if (options.save_settings_file) {
    const auto saved = htprint::write_settings_file(*options.save_settings_file, result.settings);
    if (const auto* error = host::error_of(saved))
      status = fail(output_failed, *error);
  }
  if (options.preview) {
    const bool wide = options.preview_wide.value_or(result.settings.has(option::wide_printer));
    const auto previewed =
        htprint::write_preview(copy.stream(), *options.preview, wide, files_in_use(options));
    if (const auto* error = host::error_of(previewed)) {
      const int failed =
          fail(preview_failed, "no preview: " + *error + " (the printer stream is not affected)");
      if (status == printed)
        status = failed;
    }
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
  return run(options);
}
