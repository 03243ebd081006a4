// SPDX-License-Identifier: MIT
#include "tests/pc/ht/dump/escp_stream.h"

#include <gtest/gtest.h>

namespace huetrace::escp {

int Command::count() const {
  return args.at(args.size() - 2) + 256 * args.at(args.size() - 1);
}

std::vector<Command> split(std::span<const std::uint8_t> stream) {
  // Parameter bytes that follow each command letter.
  const std::map<std::uint8_t, std::size_t> arguments = {{'r', 1}, {'3', 1}, {'x', 1},  {'k', 1},
                                                         {'t', 1}, {'@', 0}, {'\\', 2}, {'*', 3}};
  std::vector<Command> commands;
  std::size_t at = 0;
  while (at < stream.size()) {
    Command command;
    if (stream[at] != esc) {
      command.byte = stream[at++];
      commands.push_back(command);
      continue;
    }
    if (at + 1 >= stream.size() || arguments.count(stream[at + 1]) == 0) {
      ADD_FAILURE() << "unknown or cut command at byte " << at;
      return commands;
    }
    command.code = stream[at + 1];
    const std::size_t argument_count = arguments.at(command.code);
    if (at + 2 + argument_count > stream.size()) {
      ADD_FAILURE() << "command cut short at byte " << at;
      return commands;
    }
    command.args.assign(stream.begin() + at + 2, stream.begin() + at + 2 + argument_count);
    at += 2 + argument_count;
    if (command.code == '*') {
      const std::size_t bytes = 3 * static_cast<std::size_t>(command.count());
      if (command.args[0] != 0x26 && command.args[0] != 0x27)
        ADD_FAILURE() << "not a 24-pin mode";
      if (at + bytes > stream.size()) {
        ADD_FAILURE() << "bit image cut short";
        return commands;
      }
      command.data.assign(stream.begin() + at, stream.begin() + at + bytes);
      at += bytes;
    }
    commands.push_back(command);
  }
  return commands;
}

std::set<std::pair<int, int>> Page::of_ink(int ink) const {
  std::set<std::pair<int, int>> found;
  for (const auto& [dot_ink, x, y] : dots) {
    if (dot_ink == ink)
      found.insert({x, y});
  }
  return found;
}

Page print(const std::vector<Command>& commands, int line_spacing) {
  Page page;
  int x = 0, y = 0, spacing = line_spacing, ink = 0;
  for (const Command& command : commands) {
    if (command.is('r')) {
      ink = command.args[0] >= '0' ? command.args[0] - '0' : command.args[0];
    } else if (command.is('3')) {
      spacing = command.args[0];
    } else if (command.is('\\')) {
      x += command.count();
    } else if (command.is('*')) {
      const int step = command.args[0] == 0x26 ? 2 : 1;
      for (int column = 0; column < command.count(); ++column) {
        for (int pin = 0; pin < 24; ++pin) {
          const std::uint8_t byte = command.data[3 * column + pin / 8];
          if ((byte & (0x80 >> pin % 8)) != 0)
            page.dots.insert({ink, x, y + pin});
        }
        x += step;
      }
      ++page.image_lines;
    } else if (command.is_plain(0x0D)) {
      x = 0;
    } else if (command.is_plain(0x0A)) {
      y += spacing;
      ++page.line_feeds;
    }
  }
  return page;
}

}  // namespace huetrace::escp
