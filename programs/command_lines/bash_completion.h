// SPDX-License-Identifier: MIT
// A program's bash completion, made from its option table: its options, what each option's value
// is (files of some extensions, one of some words, or anything), and what its operands are.
#pragma once

#include <string>

#include "programs/options/command_line.h"

namespace huetrace::command_lines {

std::string bash_completion(const options::Syntax& syntax);

}  // namespace huetrace::command_lines
