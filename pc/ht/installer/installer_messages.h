// SPDX-License-Identifier: MIT
// Every message of HT's installer: its place on the 80x25 screen, its attribute, its beeps and its
// text. The activation line begins with the banner's "Press <...> twice", so only its end is here.
#pragma once

#include "pc/ht/installer/install_screen.h"

namespace huetrace::installer_message {

using enum MessageBeep;

inline constexpr InstallMessage loading{.at = {12, 14},
                                        .text = message_text("Loading config file ...")};
inline constexpr InstallMessage file_ok = straight_after_previous(message_text("Ok"));
inline constexpr InstallMessage invalid_file{.at = {30, 15},
                                             .attribute = install_colour::warning,
                                             .text = message_text("INVALID CONFIG FILE!")};
inline constexpr InstallMessage already_loaded{
    .at = {24, 14}, .beep = before, .text = message_text("Huetrace is already loaded !.")};
inline constexpr InstallMessage updated{.at = {12, 15},
                                        .text = message_text("Updated Huetrace memory image")};
inline constexpr InstallMessage installed{
    .at = {18, 14}, .text = message_text("Installed ok.  Use HTCFG to alter preferences")};
inline constexpr CursorPosition activation_line_at{13, 16};
inline constexpr InstallMessage activation_line_end =
    straight_after_previous(message_text(" to send colour screen to printer!"));
inline constexpr InstallMessage dos_too_old{
    .at = {18, 14},
    .beep = before_and_after,
    .text = message_text("Must use DOS version 2.00 or later!")};
inline constexpr InstallMessage dos_not_recognised{
    .at = {18, 14}, .beep = before_and_after, .text = message_text("Cant recognize DOS version!")};

}  // namespace huetrace::installer_message
