// SPDX-License-Identifier: MIT
#include "host/printer/printout_name.h"

namespace huetrace::printer {

std::filesystem::path printout_name(const std::filesystem::path& folder, std::time_t when,
                                    const std::string& extension) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "printout-%Y%m%d-%H%M%S", &local);
  std::filesystem::path name = folder / (std::string(stamp) + extension);
  for (int number = 2; std::filesystem::exists(name); ++number)
    name = folder / (std::string(stamp) + "-" + std::to_string(number) + extension);
  return name;
}

}  // namespace huetrace::printer
