// SPDX-License-Identifier: MIT
// A program that stays resident on Linux: the process forks, the parent ends with the program's
// exit code, and the child goes on as the resident machine, detached from the terminal, its clock
// real, reached through the link.
#pragma once

#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "host/link/link_client.h"
#include "host/link/link_folder.h"
#include "host/link/link_install_lock.h"
#include "host/link/link_server.h"
#include "host/residency/speaker.h"
#include "platform/pc_layout.h"
#include "platform/virtual/machine.h"

namespace huetrace::host {

// The machine a resident program lives in, run in real time: the timer ticks at 18.2 Hz, link
// calls become int 16h calls of the machine, keyboard bytes reach its keyboard controller on
// time, its speaker sounds on the host. Between these it sleeps. The loop allocates nothing.
// While the machine runs a program for long (a dump), its safe points serve the link.
class ResidentMachine final : public LinkMachine {
 public:
  static constexpr std::size_t key_queue_size = 256;
  // How often the link is looked at while a dump runs.
  static constexpr std::chrono::milliseconds serve_interval_in_dump{10};
  // Asked to stop over the link, the machine first lets its next timer tick come, which starts a
  // dump that keys fed before the stop asked for; a dump under way then has this long to end
  // before it is left where it is.
  static constexpr std::chrono::milliseconds dump_time_after_stop{500};

  // Starts the machine's foreground program, which holds the 42 bytes of link calls, and takes
  // the machine's safe-point hook.
  ResidentMachine(Pc& pc, LinkServer& server, HostSpeaker speaker = {});
  ~ResidentMachine() override;
  ResidentMachine(const ResidentMachine&) = delete;
  ResidentMachine& operator=(const ResidentMachine&) = delete;

  // Puts `sink` on printer `port` (0 is LPT1). `deliver` runs once after each dump that offered
  // it bytes, to pass on what the sink holds.
  void attach_printer(unsigned port, PrinterSink& sink, std::function<void()> deliver = {});
  // Runs at every turn of the loop and, during a dump, with the link's service: for printers that
  // deliver without waiting.
  void on_each_turn(std::function<void()> turn) { each_turn_ = std::move(turn); }
  // Runs once when `run` ends, in the middle of a dump or not: the printers' last chance.
  void on_stop(std::function<void()> stopped) { on_stop_ = std::move(stopped); }

  // Watches `fd` in the loop: `ready` runs whenever it has something to read, and says whether to
  // go on watching it (not once it has ended); it may watch more inputs. At most `max_inputs`:
  // false when that many are watched already.
  static constexpr std::size_t max_inputs = 16;
  bool watch_input(int fd, std::function<bool()> ready);

  // Told of the settings each call that puts settings into the resident program passes.
  void on_settings_put(std::function<void(const SettingsBlock&)> told) {
    settings_put_ = std::move(told);
  }

  // What the machine's status tells of its screen, keyboard and printers.
  void on_status(std::function<void(link::Status&)> describe) { describe_ = std::move(describe); }

  // Runs until `stop` is set (by a signal), also in the middle of a dump, which is then left where
  // it is (the safe point that sees the stop leaves it), or until a caller asked the machine to
  // stop and its next tick has come (a dump then under way ends, or is left where it is once
  // `dump_time_after_stop` has passed); then `on_stop` runs and run returns. A machine asked to
  // stop answers no more callers.
  void run(const volatile std::sig_atomic_t& stop);
  // One turn of the loop, waiting at most `longest` for something to do.
  void run_once(std::chrono::nanoseconds longest);

  link::ServiceReply call(const link::ServiceCall& call) override;
  // Refused when the queue cannot hold the bytes, or when the bytes taken before would keep them
  // waiting longer than the link allows.
  std::optional<KeyCount> take_keys(const link::KeyBytes& keys) override;
  KeyCount keys_fed() const override { return keys_fed_; }
  void drop_keys(KeyCount fed_at) override;
  link::Status status() override;
  void stop() override;

 private:
  struct ScheduledKey {
    std::uint8_t code = 0;
    std::chrono::nanoseconds due{0};  // machine time
    KeyCount request_end = 0;         // the count its request is answered at
    bool dropped = false;             // its sender has gone: counted in its turn, never fed
  };
  // A printer sink that notes whether a dump printed on it.
  class WatchedPrinter final : public PrinterSink {
   public:
    WatchedPrinter(PrinterSink& sink, std::function<void()> deliver)
        : sink_(sink), deliver_(std::move(deliver)) {}
    bool take(std::uint8_t byte) override;
    void deliver_if_printed();

   private:
    PrinterSink& sink_;
    std::function<void()> deliver_;
    bool printed_ = false;
  };

  // Thrown at a safe point once `stop` is set, to leave a dump where it is.
  struct Stopped {};

  std::chrono::nanoseconds time_to_next_event() const;
  bool signalled() const { return stop_ != nullptr && *stop_ != 0; }
  // The loop ends: signalled, or asked to stop with the tick after that delivered.
  bool loop_ends() const;
  // A dump under way is left: signalled, or asked to stop long enough ago.
  bool dump_ends(std::chrono::nanoseconds now) const;
  void deliver_printers();
  void read_inputs(std::span<const pollfd> polled);
  void queue_due_keys();
  void serve_at_safe_point();
  void play_speaker();

  Pc& pc_;
  LinkServer& server_;
  HostSpeaker speaker_;
  FarPtr call_block_;  // in the foreground program's record
  std::array<ScheduledKey, key_queue_size> keys_{};
  std::size_t first_key_ = 0, key_count_ = 0;
  KeyCount keys_taken_ = 0, keys_fed_ = 0;
  std::array<std::optional<WatchedPrinter>, printer_port_count> printers_;
  std::function<void()> each_turn_;
  std::function<void()> on_stop_;
  const volatile std::sig_atomic_t* stop_ = nullptr;  // while `run` runs
  std::chrono::nanoseconds last_served_{};            // machine time
  struct WatchedInput {
    int fd = -1;
    std::function<bool()> ready;
  };
  std::array<WatchedInput, max_inputs> inputs_{};
  std::size_t input_count_ = 0;
  std::array<pollfd, LinkServer::max_poll_fds + max_inputs> poll_fds_{};
  std::function<void(link::Status&)> describe_;
  std::function<void(const SettingsBlock&)> settings_put_;
  std::optional<std::chrono::nanoseconds> stop_asked_at_;  // machine time
  std::chrono::nanoseconds interrupts_polled_at_{0};       // the loop's last delivery of ticks
  bool serving_ = false;  // a caller's call runs in the machine: its safe points serve nobody
  static constexpr std::size_t max_tones = 256;
  std::array<SpeakerTone, max_tones> tones_{};
};

// For an installer before it runs: when no resident copy answers, takes the link's socket under
// the install lock, so that once the installer has said it stays resident nothing can take the
// socket first. Nothing when a copy answers (the installer will find it); else the socket, not
// yet listening, or why it cannot be had.
Expected<std::optional<LinkServer>> claim_unless_resident(LinkClient& client,
                                                          const LinkPaths& paths);

// For the program on `pc` that has just ended by staying resident. Takes the link's socket under
// the install lock (waiting for it when the link client does not hold it), unless `claimed` is
// the socket already taken, and forks.
//   parent: once the child listens, gives nothing, and ends the process with the program's exit
//     code; or gives why the machine cannot become resident (another resident copy listens, no
//     fork, a child that did not start), with nothing left behind.
//   child: a new session with its standard streams on /dev/null, the client detached, the
//     machine set up by `attach` and then run until SIGTERM or SIGINT; then the socket goes and
//     the child exits. It never returns.
Expected<Done> become_resident(Pc& pc, LinkClient& client, InstallLock& lock,
                               const LinkPaths& paths,
                               const std::function<void(ResidentMachine&)>& attach,
                               std::optional<LinkServer> claimed = std::nullopt);

}  // namespace huetrace::host
