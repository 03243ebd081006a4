// SPDX-License-Identifier: MIT
// A printer on the network that takes the raw stream on a TCP port (9100 as a rule), as office
// printers and print servers do. The connection is made without waiting, within the `connect`
// bound, trying each address the host has in turn; bytes are held until it is made, then written
// as a device is, under the same stall rule. At the end the sending side is shut and the printer's
// own close is waited for: only then has the printer taken every byte, and the job counts as
// printed. What the printer sends back (its status) is read and dropped.
#pragma once

#include <sys/socket.h>

#include <string>
#include <vector>

#include "host/sink/private/printer_sink_device.h"
#include "host/sink/sink_name.h"

namespace huetrace::host {

class SocketSink final : public DeviceSink {
 public:
  // Looks the host up (the one step that waits, for the resolver) and starts connecting.
  static OpenedSink open(const SocketAddress& address, const SinkBounds& bounds);

  // While the connection is being made, each byte also advances it.
  bool take(std::uint8_t byte) override;
  // Pending while connecting, while bytes are held, and, ending, until the printer has closed
  // the connection: that must come within the stall bound of the last byte it took.
  Delivery deliver_now(bool ending) override;

 private:
  struct Endpoint {
    sockaddr_storage address{};
    socklen_t size = 0;
  };
  SocketSink(std::vector<Endpoint> endpoints, const std::string& address, const SinkBounds& bounds);

  // One step of connecting that never waits: the attempt under way is looked at, and a failed one
  // gives way to the next address. Every address failed, or the bound passed, is the error.
  void advance_connection();
  // Reads what the printer sent; whether it has closed its side. A reset is the error.
  bool printer_closed();
  // The whole stream sent: the printer learns that it ends.
  void shut_sending();
  // Pending while the printer acknowledges bytes, or has them all and has not closed yet, within
  // the stall bound of its last acknowledgement.
  Delivery await_printer_close();
  std::string write_failure(int error_number) const override;

  std::vector<Endpoint> endpoints_;
  std::size_t next_endpoint_ = 0;
  UniqueFd connecting_;  // the socket of the attempt under way, until it is connected
  bool connected_ = false;
  std::string last_failure_;  // why the attempt before failed
  Clock::time_point connect_started_;
  bool sending_shut_ = false;
  int unacknowledged_ = -1;             // bytes sent that the printer has not acknowledged yet
  Clock::time_point printer_progress_;  // when the printer last acknowledged bytes
};

}  // namespace huetrace::host
