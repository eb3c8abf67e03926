#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// What a tool printed on stdout and stderr, and its exit code (-1 when it did not exit).
struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs `tool` with `arguments` (already quoted for the shell) and collects its output.
ToolRun RunTool(const std::string& tool, const std::string& arguments);

// A path in single quotes for a shell command line.
std::string Quoted(const std::filesystem::path& path);

} // namespace testsupport
