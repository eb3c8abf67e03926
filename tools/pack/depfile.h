#pragma once

#include <string>
#include <vector>

namespace pack {

// Writes a Makefile-style depfile: "target: prerequisite ..." with spaces, '#' and '$'
// escaped the way Make and Ninja read them. Errors go to stderr.
bool WriteDepfile(
    const std::string& path, const std::string& target, const std::vector<std::string>& prerequisites);

} // namespace pack
