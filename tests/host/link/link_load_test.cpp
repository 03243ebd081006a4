// SPDX-License-Identifier: MIT
// The link under load, on a private socket: a burst of callers at once while other processes'
// connections sit idle or stop half-way through a message, over and over.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "host/link/link_client.h"
#include "host/link/link_server.h"
#include "tests/host/bounded_wait.h"
#include "tests/host/residency/residency_test_support.h"

namespace huetrace::host {
namespace {

using huetrace::testing::RunningResident;
using huetrace::testing::TemporaryFolder;
using huetrace::testing::test_resident_reply;

constexpr std::uint16_t identify = 0x3F3F;

// Connects without waiting for a place (the queue holds it), and sends `prefix`.
UniqueFd connect_and_send(const std::filesystem::path& path, std::string_view prefix) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return UniqueFd();
  if (!prefix.empty())
    ::send(fd.get(), prefix.data(), prefix.size(), MSG_NOSIGNAL);
  return fd;
}

// Keeps `count` connections open that send `prefix` and nothing more, opening each again as soon
// as the server drops it, until stopped.
class Hogs {
 public:
  Hogs(const std::filesystem::path& socket, std::size_t count, std::string prefix)
      : thread_("the callers that hold the link's places", [this, socket, count, prefix] {
          std::vector<UniqueFd> held(count);
          while (!stop_) {
            for (UniqueFd& fd : held) {
              char byte = 0;
              const bool dropped =
                  !fd || ::recv(fd.get(), &byte, 1, MSG_DONTWAIT) == 0 || errno == ECONNRESET;
              if (dropped) {
                fd = connect_and_send(socket, prefix);
                ++opened_;
              }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~Hogs() {
    stop_ = true;
    thread_.join();
  }
  std::size_t opened() const { return opened_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> opened_{0};
  huetrace::testing::BoundedThread thread_;
};

TEST(LinkLoad, TwoHundredCallersAtOnceAreAllServedBesideIdleAndHalfFrameCallers) {
  TemporaryFolder folder;
  const auto socket = folder.path() / "ht.sock";
  RunningResident resident(socket);
  // Together more than every place the server has, all the time.
  const Hogs idle(socket, LinkServer::max_connections, "");
  const Hogs half_frames(socket, LinkServer::max_connections / 2, "HTLK\x01");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  constexpr int callers = 200;
  std::atomic<int> served{0};
  std::vector<std::string> problems(callers);
  std::vector<std::thread> threads;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < callers; ++i) {
    threads.emplace_back([&, i] {
      LinkClient client(socket);
      const auto reply = client.call({identify, {}});
      if (reply && reply->ax == test_resident_reply)
        ++served;
      else
        problems[i] = client.problem().empty() ? "no answer" : client.problem();
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  const auto took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(served, callers) << "one of the problems: "
                             << *std::find_if(problems.begin(), problems.end(),
                                              [](const std::string& p) { return !p.empty(); });
  // Each caller waits at most its own answer time; all of them together not much longer.
  EXPECT_LT(took, LinkClient::answer_time + std::chrono::seconds(2));
  std::this_thread::sleep_for(LinkServer::request_time);  // a half frame's time is up
  EXPECT_GT(idle.opened(), LinkServer::max_connections) << "the idle callers were never dropped";
  EXPECT_GT(half_frames.opened(), LinkServer::max_connections / 2)
      << "the half-frame callers were never dropped";
}

}  // namespace
}  // namespace huetrace::host
