#pragma once

#include <string>

// The "--name value" options of the driver's programs (the soak, the story run), read in
// turn. An option without its value, or whose value is asked for as a number and is not one
// of 0 or more, calls the program's usage, which does not return.
namespace e2e {

class CommandLine {
public:
    using Usage = void (*)();

    CommandLine(int argc, char** argv, Usage usage)
        : argc_(argc)
        , argv_(argv)
        , usage_(usage)
    {
    }

    // Moves to the next option; false after the last.
    bool Next();
    const std::string& Name() const { return name_; }
    // The value as written.
    const char* Text() const { return value_; }
    // The value as a number of 0 or more.
    double Number() const;

private:
    int argc_;
    char** argv_;
    Usage usage_;
    int next_ = 1;
    std::string name_;
    const char* value_ = nullptr;
};

} // namespace e2e
