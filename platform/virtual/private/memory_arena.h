// SPDX-License-Identifier: MIT
// DOS's memory blocks: a chain of 16-byte control blocks in conventional memory, each saying
// whether it is the last, which program owns the block after it, and how many paragraphs it has.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/virtual/private/memory.h"

namespace huetrace {

// One block as DOS keeps it; `owner` 0 is a free block.
struct MemoryBlock {
  std::uint16_t segment = 0;  // of the block's first paragraph, as DOS hands it out
  std::uint16_t owner = 0;
  std::uint16_t paragraphs = 0;
  friend bool operator==(const MemoryBlock&, const MemoryBlock&) = default;
};

namespace vpc {

class MemoryArena {
 public:
  // Builds one free block from `first` (the first control block) to `end` (exclusive).
  MemoryArena(Memory& memory, std::uint16_t first, std::uint16_t end);

  // First fit; the block's segment, or nothing when no free block is large enough.
  std::optional<std::uint16_t> allocate(std::uint16_t owner, std::uint16_t paragraphs);
  // False when `segment` is not the start of an allocated block.
  bool release(std::uint16_t segment);
  // Shrinks, or grows into the free block behind it; false (block unchanged) when it cannot.
  bool resize(std::uint16_t segment, std::uint16_t paragraphs);
  void release_all_of(std::uint16_t owner);
  void set_owner(std::uint16_t segment, std::uint16_t owner);

  std::optional<MemoryBlock> block(std::uint16_t segment) const;

 private:
  struct Control {
    bool last = false;
    std::uint16_t owner = 0;
    std::uint16_t paragraphs = 0;
  };
  Control read(std::uint16_t control) const;
  void write(std::uint16_t control, const Control& value);
  // The control segment of the block at `segment`, when one is there.
  std::optional<std::uint16_t> find(std::uint16_t segment) const;
  // Joins every run of free blocks into one.
  void merge_free();

  Memory& memory_;
  std::uint16_t first_;
};

}  // namespace vpc
}  // namespace huetrace
