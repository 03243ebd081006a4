// SPDX-License-Identifier: MIT
// The resident link end to end inside one process: a client machine's int 16h reaching the tests'
// resident program in a real-time machine through a Unix socket, and what the link refuses.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/link/link_client.h"
#include "host/link/link_folder.h"
#include "host/link/link_server.h"
#include "platform/services.h"
#include "tests/host/bounded_wait.h"
#include "tests/host/residency/residency_test_support.h"

namespace huetrace::host {
namespace {

using huetrace::testing::RunningResident;
using huetrace::testing::TemporaryFolder;
using huetrace::testing::test_resident_reply;

constexpr std::uint16_t identify = 0x3F3F, put_settings = 0x5544, get_settings = 0x5354;

struct ClientRecord {
  std::array<std::uint8_t, 42> block{};
};

// A client's virtual PC with the link driver in its int 16h chain and a program of its own.
struct ClientMachine {
  explicit ClientMachine(const std::filesystem::path& socket) : client(socket) {
    attach_resident_link(pc, client);
    record = &pc.start_program<ClientRecord>("");
  }
  Registers service(std::uint16_t ax) {
    Registers regs = call_registers(pc);
    regs.ax = ax;
    regs.si = far_address(pc, record->block.data()).offset;
    regs.bx = 0x1111;
    regs.cx = 0x2222;
    regs.dx = 0x3333;
    regs.di = 0x4444;
    regs.bp = 0x5555;
    interrupt(pc, 0x16, regs);
    return regs;
  }
  Pc pc;
  LinkClient client;
  ClientRecord* record = nullptr;
};

// A socket file that nobody listens on, as a killed resident process leaves it.
void leave_stale_socket(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// A raw connection to the socket.
UniqueFd connect_raw(const std::filesystem::path& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// Whether the server closed the connection within `patience`: its end, or a reset when it did
// not read what was sent.
bool closed_by_server(const UniqueFd& fd, std::chrono::milliseconds patience) {
  timeval timeout{static_cast<time_t>(patience.count() / 1000),
                  static_cast<suseconds_t>(patience.count() % 1000 * 1000)};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::uint8_t byte = 0;
  const ssize_t got = ::recv(fd.get(), &byte, 1, 0);
  return got == 0 || (got < 0 && errno == ECONNRESET);
}

TEST(LinkFolder, IsMadePrivateAndRefusedWhenOthersCouldReachIt) {
  TemporaryFolder temporary;
  const auto fresh = temporary.path() / "huetrace";
  const auto paths = link_paths_in(fresh);
  ASSERT_TRUE(paths.has_value()) << paths.error();
  struct stat status {};
  ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ((*paths).socket, fresh / "ht.sock");

  const auto open_folder = temporary.path() / "open";
  ASSERT_EQ(::mkdir(open_folder.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(open_folder.c_str(), 0755), 0);
  const auto link = temporary.path() / "link";
  std::filesystem::create_directory_symlink(fresh, link);
  const struct {
    std::filesystem::path folder;
    const char* reason;
  } refused[] = {{open_folder, "open to other users"}, {link, "symbolic link"}};
  for (const auto& [folder, reason] : refused) {
    const auto refusal = link_paths_in(folder);
    ASSERT_TRUE(!refusal.has_value()) << folder;
    EXPECT_NE(refusal.error().find(reason), std::string::npos) << refusal.error();
  }

  if (::geteuid() == 0) {
    const auto foreign = temporary.path() / "foreign";
    ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    const auto refusal = link_paths_in(foreign);
    ASSERT_TRUE(!refusal.has_value());
    EXPECT_NE(refusal.error().find("another user"), std::string::npos);
  }
}

TEST(LinkClient, WithNobodyListeningInt16hIsTheBiosAlone) {
  TemporaryFolder folder;
  const auto socket = folder.path() / "ht.sock";
  for (const bool stale : {false, true}) {
    if (stale)
      leave_stale_socket(socket);
    ClientMachine client(socket);
    EXPECT_EQ(client.service(identify).ax, identify) << "stale: " << stale;
    EXPECT_EQ(client.client.problem(), "");
    ASSERT_TRUE(client.pc.type_keystroke(0x1E, 'a'));
    const Keystroke key = check_keystroke(client.pc);
    EXPECT_TRUE(key.available);
    EXPECT_EQ(key.character, 'a');
  }
}

TEST(LinkClient, ServiceCallsReachTheResidentCopyWithTheirRegisterContract) {
  TemporaryFolder folder;
  const auto socket = folder.path() / "ht.sock";
  RunningResident resident(socket);
  ClientMachine client(socket);

  const Registers identified = client.service(identify);
  EXPECT_EQ(identified.ax, test_resident_reply);
  EXPECT_EQ(identified.bx, 0x1111);
  EXPECT_EQ(identified.cx, 0x2222);
  EXPECT_EQ(identified.dx, 0x3333);
  EXPECT_EQ(identified.di, 0x4444);
  EXPECT_EQ(identified.bp, 0x5555);

  for (std::size_t i = 0; i < 42; ++i)
    client.record->block[i] = static_cast<std::uint8_t>(i * 3 + 1);
  const auto put = client.record->block;
  client.service(put_settings);
  std::array<std::uint8_t, 42> held{};
  resident.on_loop([&] { held = resident.resident().settings; });
  EXPECT_EQ(held, put);

  client.record->block.fill(0);
  const Registers fetched = client.service(get_settings);
  EXPECT_EQ(client.record->block, put);
  EXPECT_EQ(fetched.bx, 0x1111);
  EXPECT_EQ(fetched.ds, call_registers(client.pc).ds);

  // Other int 16h calls stay with the client's own BIOS.
  ASSERT_TRUE(client.pc.type_keystroke(0x30, 'b'));
  EXPECT_EQ(read_keystroke(client.pc).character, 'b');
}

link::KeyBytes key_bytes(std::uint16_t spacing_ms, std::initializer_list<std::uint8_t> codes) {
  link::KeyBytes keys;
  keys.spacing_ms = spacing_ms;
  for (const std::uint8_t code : codes)
    keys.bytes[keys.count++] = code;
  return keys;
}

// A sender is answered once its last byte is in the keyboard controller, so what it runs next
// comes after its keys; two senders at once each have their bytes fed whole, one after the other.
TEST(LinkClient, KeyboardBytesAreAnsweredOnceFedAndEachSendersWhole) {
  TemporaryFolder folder;
  const auto socket = folder.path() / "ht.sock";
  RunningResident resident(socket);
  const auto seen = [&] {
    std::vector<std::uint8_t> keys;
    resident.on_loop([&] {
      const auto& record = resident.resident();
      keys.assign(record.keys.begin(), record.keys.begin() + record.key_count);
    });
    return keys;
  };

  LinkClient client(socket);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(client.send_keys(key_bytes(100, {0x1D, 0x9D, 0x1D, 0x9D})), link::KeyStatus::fed)
      << client.problem();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(seen(), (std::vector<std::uint8_t>{0x1D, 0x9D, 0x1D, 0x9D}));

  std::optional<link::KeyStatus> shift_sent, alt_sent;
  {
    huetrace::testing::BoundedThread shift("a sender of Shift", [&] {
      LinkClient sender(socket);
      shift_sent = sender.send_keys(key_bytes(30, {0x2A, 0xAA, 0x2A, 0xAA}));
    });
    huetrace::testing::BoundedThread alt("a sender of Alt", [&] {
      LinkClient sender(socket);
      alt_sent = sender.send_keys(key_bytes(30, {0x38, 0xB8, 0x38, 0xB8}));
    });
    shift.join();
    alt.join();
  }
  EXPECT_EQ(shift_sent, link::KeyStatus::fed);
  EXPECT_EQ(alt_sent, link::KeyStatus::fed);
  const std::vector<std::uint8_t> both = seen();
  ASSERT_EQ(both.size(), 12u);
  const std::vector<std::uint8_t> second(both.begin() + 4, both.begin() + 8);
  const std::vector<std::uint8_t> third(both.begin() + 8, both.end());
  const std::vector<std::uint8_t> shift_twice{0x2A, 0xAA, 0x2A, 0xAA};
  const std::vector<std::uint8_t> alt_twice{0x38, 0xB8, 0x38, 0xB8};
  EXPECT_TRUE((second == shift_twice && third == alt_twice) ||
              (second == alt_twice && third == shift_twice))
      << "the senders' bytes were mixed";
}

TEST(LinkClient, TheResidentCopyTellsHowItIsAndEndsWhenAsked) {
  TemporaryFolder folder;
  const auto socket = folder.path() / "ht.sock";
  RunningResident resident(socket);
  resident.on_loop([&] {
    resident.machine().on_status([](link::Status& status) {
      status.screen = "tmux:main";
      status.printers[1] = "file:/tmp/LPT2.PRN";
    });
  });
  LinkClient client(socket);
  const auto status = client.status();
  ASSERT_TRUE(status) << client.problem();
  EXPECT_EQ(status->pid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(status->screen, "tmux:main");
  EXPECT_EQ(status->printers[1], "file:/tmp/LPT2.PRN");
  EXPECT_EQ(status->last_dump, link::DumpResult::none);

  const auto stopping = client.stop();
  ASSERT_TRUE(stopping) << client.problem();
  EXPECT_EQ(stopping->pid, static_cast<std::uint32_t>(::getpid()));
  // Asked to stop, the machine's run ends at its next tick, with no signal.
  const volatile std::sig_atomic_t no_signal = 0;
  resident.on_loop([&] { resident.machine().run(no_signal); });
}

TEST(LinkServer, StaleSocketIsReplacedAndALiveOneIsLeftAlone) {
  TemporaryFolder folder;
  const auto socket = folder.path() / "ht.sock";
  leave_stale_socket(socket);
  RunningResident resident(socket);
  EXPECT_EQ(ClientMachine(socket).service(identify).ax, test_resident_reply);

  const auto second = LinkServer::open(socket);
  ASSERT_TRUE(!second.has_value());
  EXPECT_NE(second.error().find("already listens"), std::string::npos);
  EXPECT_EQ(ClientMachine(socket).service(identify).ax, test_resident_reply);

  const auto not_a_socket = folder.path() / "plain";
  std::ofstream(not_a_socket) << "x";
  EXPECT_TRUE(!LinkServer::open(not_a_socket).has_value());
}

TEST(LinkServer, MalformedSlowAndSurplusCallersAreDroppedWhileOthersAreServed) {
  TemporaryFolder folder;
  const auto socket = folder.path() / "ht.sock";
  RunningResident resident(socket);

  const UniqueFd garbage = connect_raw(socket);
  ASSERT_EQ(::send(garbage.get(), "GET / HTTP/1.0\r\n", 16, MSG_NOSIGNAL), 16);
  const UniqueFd oversized = connect_raw(socket);
  const std::uint8_t huge[] = {'H', 'T', 'L', 'K', 1, 3, 0xFF, 0xFF};
  ASSERT_EQ(::send(oversized.get(), huge, sizeof huge, MSG_NOSIGNAL), 8);
  std::vector<UniqueFd> stalled;
  for (std::size_t i = 0; i < LinkServer::max_connections + 2; ++i) {
    stalled.push_back(connect_raw(socket));
    ASSERT_EQ(::send(stalled.back().get(), "HTLK", 4, MSG_NOSIGNAL), 4);
  }

  EXPECT_TRUE(closed_by_server(garbage, std::chrono::milliseconds(1000)));
  EXPECT_TRUE(closed_by_server(oversized, std::chrono::milliseconds(1000)));
  // Each stalled caller loses its place when its time is up, so the link frees itself; the
  // callers beyond the places wait their turn, then lose theirs.
  for (const UniqueFd& caller : stalled) {
    EXPECT_TRUE(closed_by_server(caller, 2 * LinkServer::request_time + std::chrono::seconds(1)));
  }
  EXPECT_EQ(ClientMachine(socket).service(identify).ax, test_resident_reply);
  std::uint16_t calls = 0;
  resident.on_loop([&] { calls = resident.resident().service_calls; });
  EXPECT_EQ(calls, 1);
}

TEST(LinkServer, CallsAreAnsweredWhileADumpPrints) {
  // A printer that takes a byte every millisecond: 400 bytes keep a dump busy for 0.4 s.
  struct SlowPrinter final : PrinterSink {
    bool take(std::uint8_t) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      taken.fetch_add(1);
      return true;
    }
    std::atomic<int> taken{0};
  } printer;
  TemporaryFolder folder;
  const auto socket = folder.path() / "ht.sock";
  RunningResident resident(socket, &printer);
  constexpr std::uint16_t dump_length = 400;
  resident.on_loop([&] { resident.resident().bytes_to_print = dump_length; });
  ASSERT_TRUE(huetrace::testing::wait_until([&] { return printer.taken > 0; }))
      << "the dump never began";

  EXPECT_EQ(ClientMachine(socket).service(identify).ax, test_resident_reply);
  EXPECT_LT(printer.taken.load(), dump_length);
  std::uint16_t printed_when_called = dump_length;
  resident.on_loop([&] { printed_when_called = resident.resident().printed_when_called; });
  EXPECT_LT(printed_when_called, dump_length);
}

TEST(LinkServer, CallsAreAnsweredWhileTheResidentProgramRunsLongWithoutPrinting) {
  TemporaryFolder folder;
  const auto socket = folder.path() / "ht.sock";
  RunningResident resident(socket);
  constexpr std::uint16_t busy_ms = 500;
  resident.on_loop([&] { resident.resident().busy_ms = busy_ms; });

  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the next tick has begun it
  EXPECT_EQ(ClientMachine(socket).service(identify).ax, test_resident_reply);
  std::uint16_t busy_when_called = 0;
  resident.on_loop([&] { busy_when_called = resident.resident().busy_when_called; });
  EXPECT_GT(busy_when_called, 0) << "the call waited for the busy tick to end";
}

TEST(LinkServer, RefusesCallersOfAnotherUser) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(peer_is_owner(pair[0]));
  ::close(pair[0]);
  ::close(pair[1]);
  if (::geteuid() != 0)
    GTEST_SKIP() << "a caller of another user needs root to make";

  TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  const auto socket = folder.path() / "ht.sock";
  RunningResident resident(socket);
  ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);  // only the peer check stands in the way

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(3);
    const auto reply =
        exchange_message(socket, link::ServiceCall{identify, {}}, std::chrono::milliseconds(2000));
    ::_exit(std::holds_alternative<link::Message>(reply) ? 1 : 0);
  }
  const auto status = huetrace::testing::wait_for_child(child);
  ASSERT_TRUE(status) << "another user's caller did not end";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << "1: another user's caller was answered";
  std::uint16_t calls = 1;
  resident.on_loop([&] { calls = resident.resident().service_calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ClientMachine(socket).service(identify).ax, test_resident_reply);
}

}  // namespace
}  // namespace huetrace::host
