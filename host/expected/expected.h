// SPDX-License-Identifier: MIT
// How every host step that can fail reports it: the value it made, or the error a user is shown
// (a message, or a record that also says which kind of error it is).
//
// Expected and Unexpected have the interface of std::expected and std::unexpected, and become
// aliases of them once every compiler the project is built with has <expected> (clang 14 with
// Debian 12's libstdc++ has not): code uses nothing here that std::expected lacks, and makes an
// error as `Unexpected(error)`, which needs deduction through an alias template then (or
// `Unexpected` kept as a function giving std::unexpected). Unexpect, unexpect and
// BadExpectedAccess are std::unexpect_t, std::unexpect and std::bad_expected_access.
#pragma once

#include <cassert>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace huetrace::host {

// An error on its way into an Expected: `return Unexpected("no such file");`.
template <typename Error>
class Unexpected {
 public:
  template <typename From = Error>
  requires(!std::is_same_v<std::remove_cvref_t<From>, Unexpected> &&
           std::is_constructible_v<Error, From>) constexpr explicit Unexpected(From&& error)
      : error_(std::forward<From>(error)) {}

  constexpr const Error& error() const& noexcept { return error_; }
  constexpr Error& error() & noexcept { return error_; }
  constexpr Error&& error() && noexcept { return std::move(error_); }

  template <typename Other>
  friend constexpr bool operator==(const Unexpected& one, const Unexpected<Other>& other) {
    return one.error() == other.error();
  }

 private:
  Error error_;
};

template <typename Error>
Unexpected(Error) -> Unexpected<Error>;

// Asking an Expected that holds an error for its value.
template <typename Error>
class BadExpectedAccess : public std::exception {
 public:
  explicit BadExpectedAccess(Error error) : error_(std::move(error)) {}
  const char* what() const noexcept override { return "an Expected holding an error was read"; }
  const Error& error() const& noexcept { return error_; }

 private:
  Error error_;
};

// The tag that makes an Expected hold an error made in place.
struct Unexpect {
  explicit Unexpect() = default;
};
inline constexpr Unexpect unexpect{};

template <typename T, typename Error>
class Expected;

namespace expected_detail {
template <typename>
inline constexpr bool is_expected = false;
template <typename T, typename Error>
inline constexpr bool is_expected<Expected<T, Error>> = true;
template <typename>
inline constexpr bool is_unexpected = false;
template <typename Error>
inline constexpr bool is_unexpected<Unexpected<Error>> = true;
}  // namespace expected_detail

// T is a value, not void: a step that gives nothing back gives Done.
template <typename T, typename Error = std::string>
class Expected {
  static_assert(!std::is_void_v<T> && !std::is_reference_v<T>);

 public:
  using value_type = T;
  using error_type = Error;

  template <typename From = T>
  requires(!std::is_same_v<std::remove_cvref_t<From>, Expected> &&
           !std::is_same_v<std::remove_cvref_t<From>, std::in_place_t> &&
           !expected_detail::is_unexpected<std::remove_cvref_t<From>> &&
           std::is_constructible_v<T, From>) constexpr explicit(!std::is_convertible_v<From, T>)
      Expected(From&& value)
      : held_(std::in_place_index<0>, std::forward<From>(value)) {}

  template <typename... Arguments>
  constexpr explicit Expected(std::in_place_t, Arguments&&... arguments)
      : held_(std::in_place_index<0>, std::forward<Arguments>(arguments)...) {}

  template <typename Other>
  requires std::is_constructible_v<Error, const Other&>
  constexpr explicit(!std::is_convertible_v<const Other&, Error>)
      Expected(const Unexpected<Other>& error)
      : held_(std::in_place_index<1>, error.error()) {}

  template <typename Other>
  requires std::is_constructible_v<Error, Other>
  constexpr explicit(!std::is_convertible_v<Other, Error>) Expected(Unexpected<Other>&& error)
      : held_(std::in_place_index<1>, std::move(error).error()) {}

  template <typename... Arguments>
  constexpr explicit Expected(Unexpect, Arguments&&... arguments)
      : held_(std::in_place_index<1>, std::forward<Arguments>(arguments)...) {}

  constexpr bool has_value() const noexcept { return held_.index() == 0; }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  constexpr const T& operator*() const& noexcept { return *value_pointer(); }
  constexpr T& operator*() & noexcept { return *value_pointer(); }
  constexpr T&& operator*() && noexcept { return std::move(*value_pointer()); }
  constexpr const T* operator->() const noexcept { return value_pointer(); }
  constexpr T* operator->() noexcept { return value_pointer(); }

  constexpr const T& value() const& { return checked(*this); }
  constexpr T& value() & { return checked(*this); }
  constexpr T&& value() && { return std::move(checked(*this)); }

  constexpr const Error& error() const& noexcept { return *error_pointer(); }
  constexpr Error& error() & noexcept { return *error_pointer(); }
  constexpr Error&& error() && noexcept { return std::move(*error_pointer()); }

  template <typename Fallback>
  constexpr T value_or(Fallback&& fallback) const& {
    return has_value() ? **this : static_cast<T>(std::forward<Fallback>(fallback));
  }
  template <typename Fallback>
  constexpr T value_or(Fallback&& fallback) && {
    return has_value() ? std::move(**this) : static_cast<T>(std::forward<Fallback>(fallback));
  }

  // The next step on the value, which gives an Expected with the same type of error.
  template <typename Step>
  constexpr auto and_then(Step&& step) & {
    return and_then_of(*this, std::forward<Step>(step));
  }
  template <typename Step>
  constexpr auto and_then(Step&& step) const& {
    return and_then_of(*this, std::forward<Step>(step));
  }
  template <typename Step>
  constexpr auto and_then(Step&& step) && {
    return and_then_of(std::move(*this), std::forward<Step>(step));
  }

  // The value made into another, the error kept.
  template <typename Change>
  constexpr auto transform(Change&& change) & {
    return transform_of(*this, std::forward<Change>(change));
  }
  template <typename Change>
  constexpr auto transform(Change&& change) const& {
    return transform_of(*this, std::forward<Change>(change));
  }
  template <typename Change>
  constexpr auto transform(Change&& change) && {
    return transform_of(std::move(*this), std::forward<Change>(change));
  }

  // A step on the error, which gives an Expected with the same type of value.
  template <typename Step>
  constexpr auto or_else(Step&& step) & {
    return or_else_of(*this, std::forward<Step>(step));
  }
  template <typename Step>
  constexpr auto or_else(Step&& step) const& {
    return or_else_of(*this, std::forward<Step>(step));
  }
  template <typename Step>
  constexpr auto or_else(Step&& step) && {
    return or_else_of(std::move(*this), std::forward<Step>(step));
  }

  template <typename OtherT, typename OtherError>
  friend constexpr bool operator==(const Expected& one, const Expected<OtherT, OtherError>& other) {
    if (one.has_value() != other.has_value())
      return false;
    return one.has_value() ? *one == *other : one.error() == other.error();
  }
  template <typename Other>
  requires(!expected_detail::is_expected<Other> &&
           !expected_detail::is_unexpected<Other>) friend constexpr bool
  operator==(const Expected& one, const Other& value) {
    return one.has_value() && *one == value;
  }
  template <typename Other>
  friend constexpr bool operator==(const Expected& one, const Unexpected<Other>& error) {
    return !one.has_value() && one.error() == error.error();
  }

 private:
  constexpr const T* value_pointer() const noexcept {
    assert(has_value());
    return std::get_if<0>(&held_);
  }
  constexpr T* value_pointer() noexcept {
    assert(has_value());
    return std::get_if<0>(&held_);
  }
  constexpr const Error* error_pointer() const noexcept {
    assert(!has_value());
    return std::get_if<1>(&held_);
  }
  constexpr Error* error_pointer() noexcept {
    assert(!has_value());
    return std::get_if<1>(&held_);
  }

  template <typename Self>
  static constexpr auto& checked(Self& self) {
    if (!self.has_value())
      throw BadExpectedAccess<Error>(std::as_const(self.error()));
    return *self;
  }

  template <typename Self, typename Step>
  static constexpr auto and_then_of(Self&& self, Step&& step) {
    using Next =
        std::remove_cvref_t<std::invoke_result_t<Step, decltype(*std::forward<Self>(self))>>;
    static_assert(expected_detail::is_expected<Next>, "and_then's step gives an Expected");
    static_assert(std::is_same_v<typename Next::error_type, Error>);
    if (self.has_value())
      return std::invoke(std::forward<Step>(step), *std::forward<Self>(self));
    return Next(unexpect, std::forward<Self>(self).error());
  }

  template <typename Self, typename Change>
  static constexpr auto transform_of(Self&& self, Change&& change) {
    using Changed =
        std::remove_cv_t<std::invoke_result_t<Change, decltype(*std::forward<Self>(self))>>;
    using Next = Expected<Changed, Error>;
    if (self.has_value())
      return Next(std::in_place,
                  std::invoke(std::forward<Change>(change), *std::forward<Self>(self)));
    return Next(unexpect, std::forward<Self>(self).error());
  }

  template <typename Self, typename Step>
  static constexpr auto or_else_of(Self&& self, Step&& step) {
    using Next =
        std::remove_cvref_t<std::invoke_result_t<Step, decltype(std::forward<Self>(self).error())>>;
    static_assert(expected_detail::is_expected<Next>, "or_else's step gives an Expected");
    static_assert(std::is_same_v<typename Next::value_type, T>);
    if (self.has_value())
      return Next(std::in_place, *std::forward<Self>(self));
    return std::invoke(std::forward<Step>(step), std::forward<Self>(self).error());
  }

  std::variant<T, Error> held_;
};

// The value of a step that gives nothing back but may fail.
struct Done {
  friend bool operator==(Done, Done) = default;
};

}  // namespace huetrace::host
