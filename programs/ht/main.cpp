// SPDX-License-Identifier: MIT
// ht: HT's installer on a virtual PC whose display is the terminal. Installed, HT goes on resident
// in a background process of its own; run again, it finds that copy through the link and hands it
// a settings file's contents.
//   ht [cfgfile]    exit 0 installed, 1 already resident or an invalid file, 2 DOS not
//                   recognised (as the installer says); 3 the host could not run it, or bad
//                   usage; cfgfile - is standard input
//   ht --status     how the resident copy is; ht --stop ends it. Exit 0 answered, 1 none is
//                   resident, 3 the link failed
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/files/replaced_file.h"
#include "host/files/user_file.h"
#include "host/link/link_client.h"
#include "host/link/link_folder.h"
#include "host/residency/machine_config.h"
#include "host/residency/residency.h"
#include "host/residency/resident_log.h"
#include "host/sink/file_job_record.h"
#include "pc/common/settings/settings_block.h"
#include "pc/ht/installer/installer.h"
#include "pc/ht/resident/resident_image.h"
#include "programs/ht/ht_display.h"
#include "programs/ht/ht_options.h"
#include "programs/ht/ht_questions.h"
#include "programs/ht/ht_resident.h"

namespace {

using namespace huetrace;

constexpr int host_failed = 3;
constexpr std::uint8_t first_dos_with_exit_codes = 2;
// What a PSP's command tail holds; DOS cuts a longer command line there.
constexpr std::size_t command_tail_capacity = 126;

int fail(const std::string& message) {
  std::fprintf(stderr, "ht: %s\n", message.c_str());
  return host_failed;
}

// What the installer is started with: its command tail, and the folder that is its drive C:.
struct InstallerStart {
  std::string command_tail;
  std::filesystem::path dos_folder;
};

// `ht -`: the settings file comes from standard input. The installer reads drive C:, so the bytes
// (the first 42, all it reads of a file) are put in a private folder of their own that is drive C:
// of the installing machine, and that goes when the installer has read them.
class PipedSettings {
 public:
  static constexpr const char* word = "-";
  static constexpr const char* dos_name = "STDIN.CFG";

  PipedSettings() = default;
  PipedSettings(const PipedSettings&) = delete;
  PipedSettings& operator=(const PipedSettings&) = delete;
  ~PipedSettings() { remove(); }

  // Reads standard input into the folder; why not, if it could not.
  std::optional<std::string> read() {
    auto read = files::read_user_descriptor(STDIN_FILENO, "standard input", {settings_size, false},
                                            files::Accepted::plain_file_or_pipe);
    if (!read)
      return read.error();
    const auto& bytes = *read;
    std::string pattern = (std::filesystem::temp_directory_path() / "ht-settings-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      return "cannot keep the settings of standard input: " + std::string(std::strerror(errno));
    folder_ = pattern;
    std::ofstream file(folder_ / dos_name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
      return "cannot keep the settings of standard input in " + folder_.string();
    return std::nullopt;
  }
  const std::filesystem::path& folder() const { return folder_; }
  void remove() {
    std::error_code ignored;
    if (!folder_.empty())
      std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }

 private:
  std::filesystem::path folder_;
};

// The words after the command, as DOS passes them: each after a space. DOS names reach only drive
// C:, the folder ht runs in; a settings file named by a path that leads elsewhere (/home/me/x.cfg,
// ../x.cfg) is read from its own folder instead, which becomes drive C: of the installing machine,
// and the installer is given the bare name; so is the folder of `piped`, the settings file of
// standard input.
InstallerStart installer_start(const std::vector<std::string>& words,
                               const std::filesystem::path& install_folder,
                               const PipedSettings& piped) {
  InstallerStart start{"", install_folder};
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    const std::filesystem::path named(word);
    if (i == 0 && word == PipedSettings::word) {
      start.dos_folder = piped.folder();
      word = PipedSettings::dos_name;
    } else if (i == 0 && named.has_parent_path() && named.has_filename()) {
      start.dos_folder = std::filesystem::absolute(named).parent_path();
      word = named.filename().string();
    }
    start.command_tail += " " + word;
  }
  start.command_tail.resize(std::min(start.command_tail.size(), command_tail_capacity));
  return start;
}

int ask_resident(ht::Action action) {
  const auto found = host::user_link_paths();
  if (!found)
    return fail(found.error());
  host::LinkClient client((*found).socket);
  return action == ht::Action::status ? ht::show_status(client) : ht::stop_resident(client);
}

int run(const ht::Options& options) {
  // Nothing ht inherits beyond the standard streams is of use to it, and the resident copy would
  // hold it open for as long as it lives: the pipe of a job that waits for its end, for one.
  ::close_range(STDERR_FILENO + 1, ~0U, 0);
  auto configured = host::read_machine_configuration(std::filesystem::current_path());
  if (!configured)
    return fail(configured.error());
  const auto& configuration = *configured;
  const host::ResidentLog log(host::ResidentLog::default_file());
  // Printouts that a writer left unfinished, killed in the middle, are cut off before this copy
  // appends to their files.
  for (const std::string& cut : host::cut_unfinished_jobs()) {
    std::fprintf(stderr, "ht: %s\n", cut.c_str());
    log.write(cut);
  }
  const auto found = host::user_link_paths();
  if (!found)
    return fail(found.error());
  const auto& link = *found;

  host::InstallLock lock(link.install_lock);
  host::LinkClient client(link.socket, &lock);
  PipedSettings piped;
  if (!options.words.empty() && options.words.front() == PipedSettings::word) {
    if (const auto error = piped.read())
      return fail(*error);
  }
  // Taken before the installer can say "Installed ok.", so that it says so only when it stays.
  auto claimed = host::claim_unless_resident(client, link);
  if (!claimed) {
    piped.remove();
    return fail("HT cannot stay resident: " + claimed.error());
  }
  std::optional<host::LinkServer>& socket = *claimed;
  const InstallerStart start = installer_start(options.words, configuration.install_folder, piped);
  MachineConfig machine_config = host::virtual_pc_config(configuration);
  machine_config.dos_folder = start.dos_folder;
  Pc pc(machine_config);
  host::attach_resident_link(pc, client);
  ht::InstallDisplay display(pc);
  pc.start_program<ResidentImage>(start.command_tail);
  install_ht(pc, display.lines());
  display.finish(pc, configuration.keyboard.kind != host::KeyboardSource::Kind::none);
  piped.remove();  // read by the installer, if it was given

  const ProgramEnd end = *pc.program_end();
  if (end.kind == ProgramEndKind::terminated) {
    if (socket)
      socket->remove_socket();
    // DOS 1 has no exit codes: the installer's refusal to run on it ends as the other refusals to
    // run on this DOS do.
    return configuration.dos_version.major < first_dos_with_exit_codes
               ? installer_exit::dos_not_recognised
               : end.exit_code;
  }
  ht::ResidentAttachments attachments(configuration, log);
  const auto resident = host::become_resident(
      pc, client, lock, link,
      [&](host::ResidentMachine& machine) {
        ht::InstallDisplay::detach(pc);
        attachments.attach(pc, machine);
      },
      std::move(socket));
  if (!resident) {
    const std::string unanswered = client.problem().empty() ? "" : " (" + client.problem() + ")";
    return fail("HT could not stay resident: " + resident.error() + unanswered);
  }
  return end.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  ht::Options options;
  if (const auto answered =
          options::read_command_line(ht::command_line, argc, argv, options, host_failed)) {
    return *answered;
  }
  if (options.action != ht::Action::install)
    return ask_resident(options.action);
  // The resident copy appends to its printers' files: one that reaches the size limit fails its
  // dump, not the copy.
  files::report_size_limit_as_write_error();
  try {
    return run(options);
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}
