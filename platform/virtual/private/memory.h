// SPDX-License-Identifier: MIT
// The first megabyte, addressed the real-mode way. Program records live inside it, so host code
// also reaches it through plain pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "platform/pc.h"

namespace huetrace::vpc {

class Memory {
 public:
  static constexpr std::uint32_t size = 1u << 20;
  // Records are placed at paragraph boundaries of this block; operator new aligns it at least so.
  static constexpr std::size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

  // Zeroed by the system page by page as the machine first touches it: a machine that uses a
  // few of its 256 pages of 4 KiB costs no more.
  Memory() : bytes_(static_cast<std::uint8_t*>(std::calloc(size, 1))) {
    if (!bytes_)
      throw std::bad_alloc();
  }

  // The address wraps at 1 MiB, as on a PC with the A20 line off.
  static constexpr std::uint32_t linear(FarPtr at) {
    return (static_cast<std::uint32_t>(at.segment) * 16 + at.offset) & (size - 1);
  }

  std::uint8_t read_byte(FarPtr at) const { return bytes_[linear(at)]; }
  void write_byte(FarPtr at, std::uint8_t value) { bytes_[linear(at)] = value; }
  // A word at offset 0xFFFF takes its high byte from offset 0 of the same segment.
  std::uint16_t read_word(FarPtr at) const {
    return make_word(read_byte(at.plus(1)), read_byte(at));
  }
  void write_word(FarPtr at, std::uint16_t value) {
    write_byte(at, low_byte(value));
    write_byte(at.plus(1), high_byte(value));
  }
  // Bytes from `from` on, the offset wrapping within the segment as read_byte's does; in one
  // copy unless the run wraps.
  void read(FarPtr from, std::span<std::uint8_t> to) const {
    const std::uint32_t start = linear(from);
    if (to.size() <= 0x10000u - from.offset && start + to.size() <= size) {
      std::memcpy(to.data(), bytes_.get() + start, to.size());
      return;
    }
    for (std::size_t i = 0; i < to.size(); ++i)
      to[i] = read_byte(from.plus(static_cast<std::uint16_t>(i)));
  }
  void fill(FarPtr at, std::uint32_t count, std::uint8_t value) {
    for (std::uint32_t i = 0; i < count; ++i)
      bytes_[(linear(at) + i) & (size - 1)] = value;
  }

  std::uint8_t* host_pointer(FarPtr at) { return bytes_.get() + linear(at); }
  // Linear address 0 on: the vector table and the BIOS data, read often.
  const std::uint8_t* low_bytes() const { return bytes_.get(); }
  bool contains(const void* pointer) const {
    const auto* byte = static_cast<const std::uint8_t*>(pointer);
    return byte >= bytes_.get() && byte < bytes_.get() + size;
  }
  // The linear address of a host pointer that `contains` accepts.
  std::uint32_t linear_of(const void* pointer) const {
    return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(pointer) - bytes_.get());
  }

 private:
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t[], Free> bytes_;
};

}  // namespace huetrace::vpc
