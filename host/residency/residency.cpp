// SPDX-License-Identifier: MIT
#include "host/residency/residency.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/posix/pipe_pair.h"
#include "pc/common/settings/resident_service.h"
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
  printed_ = true;  // a dump whose bytes were all refused has an outcome too
  return sink_.take(byte);
}

void ResidentMachine::WatchedPrinter::deliver_if_printed() {
  if (printed_ && deliver_)
    deliver_();
  printed_ = false;
}

link::ServiceReply ResidentMachine::call(const link::ServiceCall& call) {
  if (call.ax == service_function::put_settings && settings_put_)
    settings_put_(settings_from_bytes(call.block));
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

std::optional<LinkMachine::KeyCount> ResidentMachine::take_keys(const link::KeyBytes& keys) {
  const auto codes = keys.codes();
  if (codes.size() > key_queue_size - key_count_)
    return std::nullopt;
  const nanoseconds now = pc_.now();
  const nanoseconds spacing = std::chrono::milliseconds(keys.spacing_ms);
  nanoseconds due = now;
  if (key_count_ > 0) {
    const nanoseconds last_taken = keys_[(first_key_ + key_count_ - 1) % key_queue_size].due;
    if (last_taken - now > link::longest_wait_for_earlier_keys)
      return std::nullopt;
    due = std::max(due, last_taken + spacing);
  }
  keys_taken_ += codes.size();
  for (const std::uint8_t code : codes) {
    keys_[(first_key_ + key_count_++) % key_queue_size] = ScheduledKey{code, due, keys_taken_};
    due += spacing;
  }
  return keys_taken_;
}

void ResidentMachine::drop_keys(KeyCount fed_at) {
  // The request's bytes are due with the byte before them (at once, when they are first), and
  // those behind them move up by the time the dropped ones would have taken.
  std::optional<nanoseconds> freed_from;
  std::optional<nanoseconds> moved_up;
  for (std::size_t i = 0; i < key_count_; ++i) {
    ScheduledKey& key = keys_[(first_key_ + i) % key_queue_size];
    if (key.request_end == fed_at) {
      if (!freed_from)
        freed_from = i == 0 ? pc_.now() : keys_[(first_key_ + i - 1) % key_queue_size].due;
      key.due = *freed_from;
      key.dropped = true;
    } else if (freed_from) {
      if (!moved_up)
        moved_up = std::max(key.due - *freed_from, nanoseconds{0});
      key.due -= *moved_up;
    }
  }
}

void ResidentMachine::stop() {
  if (!stop_asked_at_)
    stop_asked_at_ = pc_.now();
}

link::Status ResidentMachine::status() {
  link::Status status;
  if (describe_)
    describe_(status);
  return status;
}

void ResidentMachine::read_inputs(std::span<const pollfd> polled) {
  // A `ready` may watch more inputs, which go after those polled.
  std::array<bool, max_inputs> ended{};
  for (std::size_t i = 0; i < polled.size(); ++i)
    ended[i] = polled[i].revents != 0 && !inputs_[i].ready();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < input_count_; ++i) {
    if (ended[i])
      continue;
    if (kept != i)
      inputs_[kept] = std::move(inputs_[i]);
    ++kept;
  }
  for (std::size_t i = kept; i < input_count_; ++i)
    inputs_[i] = WatchedInput{};
  input_count_ = kept;
}

void ResidentMachine::queue_due_keys() {
  const nanoseconds now = pc_.now();
  while (key_count_ > 0 && keys_[first_key_].due <= now) {
    if (!keys_[first_key_].dropped)
      pc_.queue_scan_codes({&keys_[first_key_].code, 1});
    first_key_ = (first_key_ + 1) % key_queue_size;
    --key_count_;
    ++keys_fed_;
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

bool ResidentMachine::watch_input(int fd, std::function<bool()> ready) {
  if (input_count_ == inputs_.size())
    return false;
  inputs_[input_count_++] = WatchedInput{fd, std::move(ready)};
  return true;
}

void ResidentMachine::run_once(nanoseconds longest) {
  // A copy that is ending answers nobody: a new one may install meanwhile.
  const std::span<pollfd> link_set = stop_asked_at_ ? std::span<pollfd>() : server_.poll_set();
  std::copy(link_set.begin(), link_set.end(), poll_fds_.begin());
  for (std::size_t i = 0; i < input_count_; ++i)
    poll_fds_[link_set.size() + i] = pollfd{inputs_[i].fd, POLLIN, 0};
  const nanoseconds wait = std::min(longest, time_to_next_event());
  const timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                         static_cast<long>(wait.count() % 1'000'000'000)};
  ::ppoll(poll_fds_.data(), link_set.size() + input_count_, &timeout, nullptr);
  if (signalled())
    return;
  for (std::size_t i = 0; i < link_set.size(); ++i)
    link_set[i].revents = poll_fds_[i].revents;
  read_inputs({poll_fds_.data() + link_set.size(), input_count_});
  queue_due_keys();
  const nanoseconds polled_at = pc_.now();
  pc_.poll_interrupts();  // the ticks that fell and the keyboard bytes, each its interrupt
  interrupts_polled_at_ = polled_at;
  if (!stop_asked_at_) {
    serving_ = true;
    server_.serve(*this);
    serving_ = false;
  }
  deliver_printers();
  play_speaker();
}

void ResidentMachine::deliver_printers() {
  for (auto& printer : printers_) {
    if (printer)
      printer->deliver_if_printed();
  }
  if (each_turn_)
    each_turn_();
}

void ResidentMachine::run(const volatile std::sig_atomic_t& stop) {
  stop_ = &stop;
  try {
    while (!loop_ends())
      run_once(std::chrono::seconds(1));
  } catch (const Stopped&) {
    // A dump was under way, and stays where it is.
  }
  if (on_stop_)
    on_stop_();
  stop_ = nullptr;
}

bool ResidentMachine::loop_ends() const {
  return signalled() ||
         (stop_asked_at_ && interrupts_polled_at_ >= next_tick_after(*stop_asked_at_));
}

bool ResidentMachine::dump_ends(nanoseconds now) const {
  return signalled() || (stop_asked_at_ && now - *stop_asked_at_ >= dump_time_after_stop);
}

void ResidentMachine::serve_at_safe_point() {
  // The machine's last clock reading: a safe point reads the clock at most once.
  const nanoseconds now = pc_.recent_time();
  if (stop_ != nullptr && dump_ends(now))
    throw Stopped{};
  if (serving_ || now - last_served_ < serve_interval_in_dump)
    return;
  last_served_ = now;
  queue_due_keys();
  if (!stop_asked_at_)
    server_.serve_now(*this);
  if (each_turn_)
    each_turn_();
}

void ResidentMachine::play_speaker() {
  const auto& writes = pc_.speaker_writes();
  if (writes.empty())
    return;
  const std::size_t count = speaker_tones(writes, tones_);
  pc_.clear_speaker_writes();  // else the record would grow for the life of the machine
  speaker_.play({tones_.data(), count});
}

Expected<std::optional<LinkServer>> claim_unless_resident(LinkClient& client,
                                                          const LinkPaths& paths) {
  const link::ServiceCall identify{service_function::identify, {}};
  if (client.call(identify))
    return std::optional<LinkServer>();
  // Nobody answered, and the client holds the install lock now.
  auto claimed = LinkServer::claim(paths.socket);
  if (claimed)
    return std::optional<LinkServer>(std::move(*claimed));
  if (client.call(identify))
    return std::optional<LinkServer>();  // a copy that has just come up
  return Unexpected(std::move(claimed).error());
}

Expected<Done> become_resident(Pc& pc, LinkClient& client, InstallLock& lock,
                               const LinkPaths& paths,
                               const std::function<void(ResidentMachine&)>& attach,
                               std::optional<LinkServer> claimed) {
  if (!lock.acquire(install_lock_patience))
    return Unexpected(paths.install_lock.string() + ": another install holds the install lock");
  if (!claimed) {
    auto taken = LinkServer::claim(paths.socket);
    if (!taken)
      return Unexpected(taken.error());
    claimed.emplace(std::move(*taken));
  }
  LinkServer& server = *claimed;
  auto ready_pipe = make_pipe();
  if (!ready_pipe) {
    server.remove_socket();
    return Unexpected("cannot start the resident process: " + ready_pipe.error().message());
  }
  const UniqueFd& ready_read = ready_pipe->read;
  UniqueFd& ready_write = ready_pipe->write;

  std::fflush(nullptr);  // what the parent wrote must not be written again by the child
  const pid_t child = ::fork();
  if (child < 0) {
    server.remove_socket();
    return Unexpected(std::string("cannot start the resident process: ") + std::strerror(errno));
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
    return Unexpected(std::string("the resident process did not start"));
  }

  detach_from_terminal();
  client.detach();
  ResidentMachine machine(pc, server, HostSpeaker::open());
  attach(machine);
  // Listening here makes this process the peer that callers see.
  if (!server.listen())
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
