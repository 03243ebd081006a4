// SPDX-License-Identifier: MIT
#include "host/link/link_client.h"

#include "host/link/link_socket.h"
#include "platform/services.h"

namespace huetrace::host {

namespace {

constexpr std::uint8_t keyboard_service = 0x16;

// The link driver's record in the client's PC memory.
struct LinkDriver {
  Vector previous;
  LinkClient* client = nullptr;
};

bool link_driver_service(Pc& pc, Registers& regs) {
  const LinkDriver& driver = own_record<LinkDriver>(pc);
  if (!link::is_service_code(regs.ax) || driver.client->detached())
    return true;
  link::ServiceCall call{regs.ax, {}};
  if (call.ax != service_function::identify)
    copy_from_far(pc, call.block.data(), regs.ds_si(), link::settings_size);
  const auto reply = driver.client->call(call);
  if (!reply)
    return true;  // nobody resident: the BIOS answers, as it would without HT
  regs.ax = reply->ax;
  if (call.ax == service_function::get_settings)
    copy_to_far(pc, regs.ds_si(), reply->block.data(), link::settings_size);
  return false;
}

}  // namespace

std::optional<link::Message> LinkClient::request(const link::Message& message,
                                                 std::chrono::milliseconds timeout) {
  problem_.clear();
  for (bool asked_again = false;; asked_again = true) {
    Exchange outcome = exchange_message(socket_, message, timeout);
    if (auto* reply = std::get_if<link::Message>(&outcome))
      return *reply;
    if (auto* error = std::get_if<std::string>(&outcome)) {
      problem_ = std::move(*error);
      return std::nullopt;
    }
    if (asked_again || install_lock_ == nullptr || install_lock_->held())
      return std::nullopt;
    if (!install_lock_->acquire(installer_patience)) {
      problem_ = "another installer held the install lock for too long";
      return std::nullopt;
    }
  }
}

template <class Reply>
std::optional<Reply> LinkClient::ask(const link::Message& message,
                                     std::chrono::milliseconds timeout) {
  const auto reply = request(message, timeout);
  if (!reply)
    return std::nullopt;
  if (const auto* expected = std::get_if<Reply>(&*reply))
    return *expected;
  problem_ = "the resident copy answered with another kind of message";
  return std::nullopt;
}

std::optional<link::ServiceReply> LinkClient::call(const link::ServiceCall& call) {
  return ask<link::ServiceReply>(call);
}

std::optional<link::KeyStatus> LinkClient::send_keys(const link::KeyBytes& keys) {
  const auto reply = ask<link::KeyReply>(
      keys, answer_time + link::longest_wait_for_earlier_keys + link::feed_time(keys));
  return reply ? std::optional(reply->status) : std::nullopt;
}

std::optional<link::Status> LinkClient::status() {
  return ask<link::Status>(link::StatusRequest{});
}

std::optional<link::StopReply> LinkClient::stop() {
  return ask<link::StopReply>(link::StopRequest{});
}

void attach_resident_link(Pc& pc, LinkClient& client) {
  LinkDriver& driver = pc.start_program<LinkDriver>("");
  driver.client = &client;
  driver.previous = get_vector(pc, keyboard_service);
  set_vector(pc, keyboard_service, handler_vector(pc, link_driver_service, driver.previous));
  constexpr auto paragraphs = static_cast<std::uint16_t>((0x100 + sizeof(LinkDriver) + 15) / 16);
  stay_resident(pc, paragraphs, 0);
}

}  // namespace huetrace::host
