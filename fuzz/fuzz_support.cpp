/*
 * Prepares a run's environment and command line, then gives its inputs a folder to work in.
 * StartHeadless resolves relative paths against the working folder of that moment, so it has to
 * run before the first call of Folder changes it.
 */
#include "fuzz_support.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// libFuzzer's flags that name a file or folder.
constexpr std::string_view kPathFlags[]
    = { "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-merge_control_file=", "-features_dir=" };

std::string Absolute(const fs::path& start, std::string_view path)
{
    // An empty value stays empty; joined to `start` it would become the start folder.
    if (path.empty())
        return std::string(path);
    std::string made = (start / fs::path(path)).lexically_normal().string();
    if (path.back() == '/' && made.back() != '/')
        made += '/'; // a prefix, not a folder
    return made;
}

std::string AbsoluteArgument(const fs::path& start, std::string_view argument)
{
    if (argument.empty() || argument[0] != '-')
        return Absolute(start, argument);
    for (std::string_view flag : kPathFlags)
        if (argument.starts_with(flag))
            return std::string(flag) + Absolute(start, argument.substr(flag.size()));
    return std::string(argument);
}

} // namespace

void StartHeadless(int* argc, char*** argv)
{
    // The last argument 0 keeps a value the caller's environment already has.
    setenv("VALNERIA_NONINTERACTIVE", "1", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // Static because *argv points into both after the return.
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    const fs::path start = fs::current_path();
    arguments.assign({ (*argv)[0] });
    bool prefixed = false;
    for (int i = 1; i < *argc; ++i) {
        arguments.push_back(AbsoluteArgument(start, (*argv)[i]));
        prefixed = prefixed || arguments.back().starts_with(kPathFlags[0]);
    }
    // Joining "" ends the path with a separator, so crash files land inside the folder.
    if (!prefixed)
        arguments.push_back(std::string(kPathFlags[0]) + (start / "").string());
    // Pointers are taken after the last push_back, since growth would move the strings.
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
}

const testsupport::TempDir& Folder()
{
    static const testsupport::TempDir folder(true);
    return folder;
}

} // namespace fuzz
