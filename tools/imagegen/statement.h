#pragma once

#include "canvas.h"

#include <string>
#include <utility>
#include <vector>

namespace imagegen {

// One line of a description: a verb, its positional arguments and its key=value options.
struct Statement {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> options;
};

// Splits a description into statements. Words are separated by blanks; "double quotes"
// make one word of a text with blanks; a line whose first word starts with '#' is a
// comment (colours are written #RRGGBB). An unquoted word key=value is an option. Fails
// on an unclosed quote.
bool ParseStatements(const std::string& text, std::vector<Statement>* out, std::string* error);

// A point argument, written "X,Y"; "X,Y*" marks it.
struct PointWord {
    float x = 0, y = 0;
    bool marked = false;
};

// How many positional arguments a statement takes: exactly `count`, or at least
// `count` when `orMore` is set.
struct ArgCount {
    constexpr ArgCount(size_t n, bool atLeast = false)
        : count(n)
        , orMore(atLeast)
    {
    }
    size_t count;
    bool orMore;
};

// Typed access to one statement's words. Every accessor records the first problem it
// meets and returns a harmless value; Finish reports it, together with a wrong number of
// arguments or an option the statement does not take.
class StatementArgs {
public:
    StatementArgs(const Statement& statement, ArgCount argCount, std::vector<std::string> optionNames);

    size_t Count() const { return statement_.args.size(); }

    float Number(size_t i);
    int Integer(size_t i);
    Rgba Colour(size_t i);
    const std::string& Text(size_t i);
    PointWord PointAt(size_t i);

    bool Has(const std::string& option) const;
    float NumberOption(const std::string& option, float fallback);
    Rgba ColourOption(const std::string& option, const Rgba& fallback);
    // The option's value, which must be one of choices; the first choice when absent.
    std::string ChoiceOption(const std::string& option, const std::vector<std::string>& choices);

    void Fail(const std::string& message);
    bool Finish(std::string* error) const;

private:
    const std::string* OptionValue(const std::string& option) const;
    float ParseNumber(const std::string& word, const std::string& what);
    Rgba ParseColour(const std::string& word, const std::string& what);

    const Statement& statement_;
    std::string problem_;
};

} // namespace imagegen
