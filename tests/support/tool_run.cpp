/*
 * Runs a command through the shell, reads its output to the end and only then closes the pipe to
 * learn the exit code.
 */
#include "support/tool_run.h"

#include <cstdio>
#include <sys/wait.h>

namespace testsupport {

ToolRun RunTool(const std::string& tool, const std::string& arguments)
{
    ToolRun run;
    // popen carries only stdout, so the shell folds stderr into it.
    FILE* pipe = popen((Quoted(tool) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

} // namespace testsupport
