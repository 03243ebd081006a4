// SPDX-License-Identifier: MIT
#include "host/expected/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace huetrace::host {
namespace {

Expected<int> parsed(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return Unexpected("not a number: '" + text + "'");
  return std::stoi(text);
}

Expected<int> halved(int number) {
  if (number % 2 != 0)
    return Unexpected(std::to_string(number) + " is odd");
  return number / 2;
}

TEST(Expected, HoldsTheValueOrTheError) {
  const Expected<int> value = parsed("42");
  ASSERT_TRUE(value.has_value());
  EXPECT_TRUE(value);
  EXPECT_EQ(*value, 42);
  EXPECT_EQ(value.value(), 42);
  EXPECT_EQ(value, 42);
  EXPECT_NE(value, Unexpected(std::string("42")));

  const Expected<int> error = parsed("x");
  ASSERT_FALSE(error.has_value());
  EXPECT_FALSE(error);
  EXPECT_EQ(error.error(), "not a number: 'x'");
  EXPECT_EQ(error, Unexpected("not a number: 'x'"));
  EXPECT_NE(error, 0);
  EXPECT_EQ(error.value_or(-1), -1);
  EXPECT_THROW(static_cast<void>(error.value()), BadExpectedAccess<std::string>);
}

// Value and error may be of one type: which one it is is kept.
TEST(Expected, KeepsWhichOneItHoldsWhenBothAreOfOneType) {
  const Expected<std::string> value = std::string("text");
  const Expected<std::string> error = Unexpected(std::string("text"));
  EXPECT_TRUE(value);
  EXPECT_FALSE(error);
  EXPECT_NE(value, error);
}

TEST(Expected, ChainsStepsAndStopsAtTheFirstError) {
  const auto steps = [](const std::string& text) {
    return parsed(text).and_then(halved).transform(
        [](int half) { return "half " + std::to_string(half); });
  };
  EXPECT_EQ(steps("84"), std::string("half 42"));
  EXPECT_EQ(steps("21"), Unexpected("21 is odd"));
  EXPECT_EQ(steps("x"), Unexpected("not a number: 'x'"));

  const auto recovered = parsed("x").or_else([](const std::string& error) {
    return error.starts_with("not a number") ? Expected<int>(0) : Expected<int>(Unexpected(error));
  });
  EXPECT_EQ(recovered, 0);
  EXPECT_EQ(parsed("7").or_else([](const std::string&) { return Expected<int>(0); }), 7);
}

// A value that can only be moved comes out of a temporary whole, through * and the steps alike.
TEST(Expected, MovesAValueThatCannotBeCopied) {
  const auto made = [] { return Expected<std::unique_ptr<int>>(std::make_unique<int>(5)); };
  const std::unique_ptr<int> taken = *made();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 5);
  const auto doubled = made().transform([](std::unique_ptr<int> held) { return *held * 2; });
  EXPECT_EQ(doubled, 10);
  Expected<std::unique_ptr<int>> failed = Unexpected("none");
  EXPECT_EQ(std::move(failed).error(), "none");
}

}  // namespace
}  // namespace huetrace::host
