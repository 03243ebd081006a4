// SPDX-License-Identifier: MIT
// The version every program's --version gives, written into the build at every build.
#pragma once

namespace huetrace::options {

extern const char* const project_version;       // the project's release, as CMake has it
extern const char* const checkout_description;  // `git describe` of the sources; empty outside one

}  // namespace huetrace::options
