// Whether an independent checking tool is on the path; as root a missing one
// is installed from its Debian package first. Each caller caches the answer.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

inline bool toolPresent(const std::string& command, const std::string& package) {
    auto found = [&] { return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0; };
    if (!found() && ::geteuid() == 0)
        std::system(("(apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq " + package +
                     ") >/dev/null 2>&1")
                        .c_str());
    return found();
}
