// SPDX-License-Identifier: MIT
#include "platform/virtual/private/memory_arena.h"

namespace huetrace::vpc {

namespace {
constexpr std::uint8_t middle_block = 'M', last_block = 'Z';
constexpr std::uint16_t owner_field = 1, size_field = 3;
}  // namespace

MemoryArena::MemoryArena(Memory& memory, std::uint16_t first, std::uint16_t end)
    : memory_(memory), first_(first) {
  write(first_, Control{true, 0, static_cast<std::uint16_t>(end - first - 1)});
}

MemoryArena::Control MemoryArena::read(std::uint16_t control) const {
  return Control{memory_.read_byte(FarPtr{0, control}) == last_block,
                 memory_.read_word(FarPtr{owner_field, control}),
                 memory_.read_word(FarPtr{size_field, control})};
}

void MemoryArena::write(std::uint16_t control, const Control& value) {
  memory_.write_byte(FarPtr{0, control}, value.last ? last_block : middle_block);
  memory_.write_word(FarPtr{owner_field, control}, value.owner);
  memory_.write_word(FarPtr{size_field, control}, value.paragraphs);
}

std::optional<std::uint16_t> MemoryArena::find(std::uint16_t segment) const {
  for (std::uint16_t control = first_;;) {
    const Control block = read(control);
    if (control + 1 == segment)
      return control;
    if (block.last)
      return std::nullopt;
    control = static_cast<std::uint16_t>(control + 1 + block.paragraphs);
  }
}

std::optional<std::uint16_t> MemoryArena::allocate(std::uint16_t owner, std::uint16_t paragraphs) {
  for (std::uint16_t control = first_;;) {
    Control block = read(control);
    if (block.owner == 0 && block.paragraphs >= paragraphs) {
      if (block.paragraphs > paragraphs) {
        // The rest stays free behind a control block of its own.
        const auto rest = static_cast<std::uint16_t>(control + 1 + paragraphs);
        write(rest, Control{block.last, 0,
                            static_cast<std::uint16_t>(block.paragraphs - paragraphs - 1)});
        block.last = false;
      }
      write(control, Control{block.last, owner, paragraphs});
      return static_cast<std::uint16_t>(control + 1);
    }
    if (block.last)
      return std::nullopt;
    control = static_cast<std::uint16_t>(control + 1 + block.paragraphs);
  }
}

bool MemoryArena::release(std::uint16_t segment) {
  const auto control = find(segment);
  if (!control)
    return false;
  Control block = read(*control);
  if (block.owner == 0)
    return false;
  block.owner = 0;
  write(*control, block);
  merge_free();
  return true;
}

bool MemoryArena::resize(std::uint16_t segment, std::uint16_t paragraphs) {
  const auto control = find(segment);
  if (!control)
    return false;
  const Control block = read(*control);
  if (block.owner == 0)
    return false;
  // Free blocks are always merged, so at most one free block follows.
  std::uint32_t room = block.paragraphs;
  bool last = block.last;
  if (!block.last) {
    const Control next = read(static_cast<std::uint16_t>(*control + 1 + block.paragraphs));
    if (next.owner == 0) {
      room += 1u + next.paragraphs;
      last = next.last;
    }
  }
  if (paragraphs > room)
    return false;
  if (room > paragraphs) {
    write(static_cast<std::uint16_t>(*control + 1 + paragraphs),
          Control{last, 0, static_cast<std::uint16_t>(room - paragraphs - 1)});
    last = false;
  }
  write(*control, Control{last, block.owner, paragraphs});
  return true;
}

void MemoryArena::release_all_of(std::uint16_t owner) {
  for (std::uint16_t control = first_;;) {
    Control block = read(control);
    if (block.owner == owner) {
      block.owner = 0;
      write(control, block);
    }
    if (block.last)
      break;
    control = static_cast<std::uint16_t>(control + 1 + block.paragraphs);
  }
  merge_free();
}

void MemoryArena::set_owner(std::uint16_t segment, std::uint16_t owner) {
  if (const auto control = find(segment)) {
    Control block = read(*control);
    block.owner = owner;
    write(*control, block);
  }
}

void MemoryArena::merge_free() {
  for (std::uint16_t control = first_;;) {
    Control block = read(control);
    if (block.last)
      return;
    const auto next = static_cast<std::uint16_t>(control + 1 + block.paragraphs);
    const Control following = read(next);
    if (block.owner == 0 && following.owner == 0) {
      write(control,
            Control{following.last, 0,
                    static_cast<std::uint16_t>(block.paragraphs + 1 + following.paragraphs)});
      continue;
    }
    control = next;
  }
}

std::optional<MemoryBlock> MemoryArena::block(std::uint16_t segment) const {
  const auto control = find(segment);
  if (!control)
    return std::nullopt;
  const Control found = read(*control);
  return MemoryBlock{segment, found.owner, found.paragraphs};
}

}  // namespace huetrace::vpc
