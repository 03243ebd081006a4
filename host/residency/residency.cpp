#include "host/residency/residency.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/services.h"

namespace huetrace::host {

namespace {

using std::chrono::nanoseconds;

constexpr std::uint8_t keyboard_service = 0x16;
constexpr auto install_lock_patience = std::chrono::seconds(30);
constexpr int resident_start_ms = 10000;

// The resident machine's foreground program: it idles as a DOS prompt would, and holds the
// bytes that link calls pass at DS:SI.
struct ForegroundRecord {
  link::SettingsPayload call_block;
};

// When the tick after `now` falls, in machine time.
nanoseconds next_tick_after(nanoseconds now) {
  auto index = static_cast<std::uint64_t>(now / vpc::Timer::period());
  while (vpc::Timer::tick_time(index) <= now)
    ++index;
  return vpc::Timer::tick_time(index);
}

volatile std::sig_atomic_t stop_requested = 0;
void request_stop(int) {
  stop_requested = 1;
}

// A process of its own session whose standard streams lead nowhere: the terminal may close.
void detach_from_terminal() {
  ::setsid();
  const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    ::dup2(nowhere, stream);
  if (nowhere > STDERR_FILENO)
    ::close(nowhere);
  struct sigaction stop {};
  stop.sa_handler = request_stop;
  ::sigaction(SIGTERM, &stop, nullptr);
  ::sigaction(SIGINT, &stop, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGHUP, &ignore, nullptr);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace

ResidentMachine::ResidentMachine(Pc& pc, LinkServer& server, HostSpeaker speaker)
    : pc_(pc), server_(server), speaker_(std::move(speaker)) {
  ForegroundRecord& foreground = pc.start_program<ForegroundRecord>("");
  call_block_ = pc.far_address(foreground.call_block.data());
  pc.clear_speaker_writes();  // the installer's sounds were heard where it ran
  pc.on_safe_point([this](Pc&) { serve_at_safe_point(); });
}

ResidentMachine::~ResidentMachine() {
  pc_.on_safe_point({});
}

void ResidentMachine::attach_printer(unsigned port, PrinterSink& sink,
                                     std::function<void()> deliver) {
  printers_.at(port).emplace(sink, std::move(deliver));
  pc_.attach_printer(port, &*printers_[port]);
}

bool ResidentMachine::WatchedPrinter::take(std::uint8_t byte) {
  const bool taken = sink_.take(byte);
  printed_ = printed_ || taken;
  return taken;
}

void ResidentMachine::WatchedPrinter::deliver_if_printed() {
  if (printed_ && deliver_)
    deliver_();
  printed_ = false;
}

link::ServiceReply ResidentMachine::call(const link::ServiceCall& call) {
  copy_to_far(pc_, call_block_, call.block.data(), link::settings_size);
  Registers regs;
  regs.ax = call.ax;
  regs.ds = regs.es = call_block_.segment;
  regs.si = call_block_.offset;
  regs.flags = cpu_flag::interrupt_enable;
  pc_.interrupt(keyboard_service, regs);
  link::ServiceReply reply{regs.ax, {}};
  copy_from_far(pc_, reply.block.data(), call_block_, link::settings_size);
  return reply;
}

link::KeyStatus ResidentMachine::take_keys(const link::KeyBytes& keys) {
  const auto codes = keys.codes();
  if (codes.size() > key_queue_size - key_count_)
    return link::KeyStatus::busy;
  const nanoseconds spacing = std::chrono::milliseconds(keys.spacing_ms);
  nanoseconds due = pc_.now();
  if (key_count_ > 0)
    due = std::max(due, keys_[(first_key_ + key_count_ - 1) % key_queue_size].due + spacing);
  for (const std::uint8_t code : codes) {
    keys_[(first_key_ + key_count_++) % key_queue_size] = ScheduledKey{code, due};
    due += spacing;
  }
  return link::KeyStatus::accepted;
}

void ResidentMachine::queue_due_keys() {
  const nanoseconds now = pc_.now();
  while (key_count_ > 0 && keys_[first_key_].due <= now) {
    pc_.queue_scan_codes({&keys_[first_key_].code, 1});
    first_key_ = (first_key_ + 1) % key_queue_size;
    --key_count_;
  }
}

nanoseconds ResidentMachine::time_to_next_event() const {
  const nanoseconds now = pc_.now();
  nanoseconds next = next_tick_after(now);
  if (key_count_ > 0)
    next = std::min(next, keys_[first_key_].due);
  nanoseconds wait = next - now;
  if (const auto deadline = server_.next_deadline())
    wait = std::min(wait, std::chrono::duration_cast<nanoseconds>(
                              *deadline - std::chrono::steady_clock::now()));
  return std::max(wait, nanoseconds{0});
}

void ResidentMachine::run_once(nanoseconds longest) {
  const std::span<pollfd> set = server_.poll_set();
  const nanoseconds wait = std::min(longest, time_to_next_event());
  const timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                         static_cast<long>(wait.count() % 1'000'000'000)};
  ::ppoll(set.data(), set.size(), &timeout, nullptr);
  queue_due_keys();
  pc_.poll_interrupts();  // the ticks that fell and the keyboard bytes, each its interrupt
  serving_ = true;
  server_.serve(*this);
  serving_ = false;
  for (auto& printer : printers_) {
    if (printer)
      printer->deliver_if_printed();
  }
  play_speaker();
}

void ResidentMachine::run(const volatile std::sig_atomic_t& stop) {
  while (stop == 0)
    run_once(std::chrono::seconds(1));
}

void ResidentMachine::serve_at_safe_point() {
  if (serving_)
    return;
  // The machine's last clock reading: a safe point reads the clock at most once.
  const nanoseconds now = pc_.recent_time();
  if (now - last_served_ < serve_interval_in_dump)
    return;
  last_served_ = now;
  queue_due_keys();
  server_.serve_now(*this);
}

void ResidentMachine::play_speaker() {
  const auto& writes = pc_.speaker_writes();
  if (writes.empty())
    return;
  const std::size_t count = speaker_tones(writes, tones_);
  pc_.clear_speaker_writes();  // else the record would grow for the life of the machine
  speaker_.play({tones_.data(), count});
}

Expected<Done> become_resident(Pc& pc, LinkClient& client, InstallLock& lock,
                               const LinkPaths& paths,
                               const std::function<void(ResidentMachine&)>& attach) {
  if (!lock.acquire(install_lock_patience))
    return paths.install_lock.string() + ": another install holds the install lock";
  auto claimed = LinkServer::claim(paths.socket);
  if (const auto* error = error_of(claimed))
    return *error;
  LinkServer& server = std::get<LinkServer>(claimed);
  int ready_pipe[2];
  if (::pipe2(ready_pipe, O_CLOEXEC) != 0) {
    server.remove_socket();
    return std::string("cannot start the resident process: ") + std::strerror(errno);
  }
  const UniqueFd ready_read(ready_pipe[0]);
  UniqueFd ready_write(ready_pipe[1]);

  std::fflush(nullptr);  // what the parent wrote must not be written again by the child
  const pid_t child = ::fork();
  if (child < 0) {
    server.remove_socket();
    return std::string("cannot start the resident process: ") + std::strerror(errno);
  }
  if (child > 0) {
    // The parent ends once the copy listens, so that whatever runs next finds it. Its own
    // copies of the socket and the lock close as it ends.
    ready_write.reset();
    pollfd ready{ready_read.get(), POLLIN, 0};
    char byte = 0;
    if (::poll(&ready, 1, resident_start_ms) == 1 && ::read(ready_read.get(), &byte, 1) == 1)
      return Done{};
    ::kill(child, SIGKILL);
    server.remove_socket();
    return std::string("the resident process did not start");
  }

  detach_from_terminal();
  client.detach();
  ResidentMachine machine(pc, server, HostSpeaker::open());
  attach(machine);
  // Listening here makes this process the peer that callers see.
  if (!std::holds_alternative<Done>(server.listen()))
    ::_exit(1);
  lock.release();  // a waiting installer now finds this copy
  const char ready = 1;
  [[maybe_unused]] const auto told = ::write(ready_write.get(), &ready, 1);
  ready_write.reset();
  machine.run(stop_requested);
  server.remove_socket();
  ::_exit(0);
}

}  // namespace huetrace::host
