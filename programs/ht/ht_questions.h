// SPDX-License-Identifier: MIT
// What `ht --status` and `ht --stop` ask of the resident copy through the link, and how they
// answer the user: on standard output, or why not on standard error.
#pragma once

#include "host/link/link_client.h"

namespace huetrace::ht {

// Exit status of both: 0 answered, 1 no HT is resident, 3 the link or the copy failed.
inline constexpr int nobody_resident = 1;
inline constexpr int resident_failed = 3;

int show_status(host::LinkClient& client);
// Asks the copy to end and waits (at most 10 seconds) until its process has.
int stop_resident(host::LinkClient& client);

}  // namespace huetrace::ht
