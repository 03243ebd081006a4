// SPDX-License-Identifier: MIT
#include "programs/ht/ht_questions.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace huetrace::ht {

namespace {

// A copy asked to end does so at its next tick; what its printers hold is passed on without
// waiting.
constexpr auto resident_end_time = std::chrono::seconds(10);
constexpr auto end_poll = std::chrono::milliseconds(20);

int not_answered(const host::LinkClient& client) {
  if (client.problem().empty()) {
    std::fputs("HT is not resident\n", stdout);
    return nobody_resident;
  }
  std::fprintf(stderr, "ht: %s\n", client.problem().c_str());
  return resident_failed;
}

std::string local_time(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  ::localtime_r(&time, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string last_dump_text(const host::link::Status& status) {
  using host::link::DumpResult;
  if (status.last_dump == DumpResult::none)
    return "none yet";
  const std::string when = local_time(status.last_dump_time) + " on LPT" +
                           std::to_string(status.last_dump_port + 1) + ", ";
  if (status.last_dump == DumpResult::printed)
    return when + "printed";
  return when + "failed: " + status.last_dump_failure;
}

// Ended: no such process, or one that has ended and waits for its parent to take its status.
bool process_ended(std::uint32_t pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0)
    return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto name_end = line.rfind(')');
  return name_end != std::string::npos && line.size() > name_end + 2 && line[name_end + 2] == 'Z';
}

}  // namespace

int show_status(host::LinkClient& client) {
  const auto status = client.status();
  if (!status)
    return not_answered(client);
  std::printf("HT is resident: process %u\n", status->pid);
  std::printf("screen: %s\n", status->screen.c_str());
  std::printf("keyboard: %s\n", status->keyboard.c_str());
  for (std::size_t port = 0; port < status->printers.size(); ++port)
    std::printf("LPT%zu: %s\n", port + 1, status->printers[port].c_str());
  if (status->dump_under_way) {
    std::printf("dump: in progress since %s on LPT%u\n",
                local_time(status->dump_under_way_since).c_str(), status->dump_under_way_port + 1u);
  }
  std::printf("last dump: %s\n", last_dump_text(*status).c_str());
  return 0;
}

int stop_resident(host::LinkClient& client) {
  const auto stopping = client.stop();
  if (!stopping)
    return not_answered(client);
  const auto deadline = std::chrono::steady_clock::now() + resident_end_time;
  while (!process_ended(stopping->pid)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "ht: the resident HT (process %u) was asked to end but has not\n",
                   stopping->pid);
      return resident_failed;
    }
    std::this_thread::sleep_for(end_poll);
  }
  std::printf("HT (process %u) has ended\n", stopping->pid);
  return 0;
}

}  // namespace huetrace::ht
