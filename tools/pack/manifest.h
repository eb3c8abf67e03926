#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pack {

// One member line of a manifest: "member-name source-path", both as written (UTF-8).
struct ManifestLine {
    int lineNumber = 0;
    std::string memberName;
    std::string sourcePath;
};

// Reads a manifest: one member per line, two whitespace-separated fields; blank lines and
// lines whose first non-blank character is '#' are skipped. Errors go to stderr.
std::optional<std::vector<ManifestLine>> ReadManifest(const std::string& path);

} // namespace pack
