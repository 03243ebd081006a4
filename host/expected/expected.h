// How every host step that can fail reports it: the value it made, or the error a user is shown
// (a message, or a record that also says which kind of error it is).
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace huetrace::host {

// T is never the error's own type (a step that gives a string gives it in a record of its own).
template <typename T, typename Error = std::string>
using Expected = std::variant<T, Error>;

// The value of a step that gives nothing back but may fail.
struct Done {
  friend bool operator==(Done, Done) = default;
};

// The error a result holds, or null when it holds its value. The result must outlive the
// pointer, so a temporary is refused.
template <typename T, typename Error>
const Error* error_of(const std::variant<T, Error>& result) {
  return std::get_if<Error>(&result);
}
template <typename T, typename Error>
const Error* error_of(const std::variant<T, Error>&& result) = delete;
// The same, to be changed or moved from.
template <typename T, typename Error>
Error* error_of(std::variant<T, Error>& result) {
  return std::get_if<Error>(&result);
}

// Done, or the error a step has recorded.
template <typename Error>
Expected<Done, Error> done_unless(const std::optional<Error>& error) {
  if (error)
    return *error;
  return Done{};
}

}  // namespace huetrace::host
