#include "statement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace imagegen {
namespace {

// Text returns a reference, so a missing argument needs a string that outlives the call.
const std::string kEmpty;
// Far beyond any picture, small enough that pixel arithmetic on it stays exact.
constexpr float kMaxNumber = 100000;

bool IsBlank(char c)
{
    // Lines are split at '\n' alone, so the '\r' of a CRLF ending has to count as blank.
    return c == ' ' || c == '\t' || c == '\r';
}

struct Word {
    std::string text;
    // Set if any part of the word was in quotes, because the text no longer shows them.
    bool quoted = false;
};

// Splits one line into words; false on an unclosed quote.
bool SplitWords(const std::string& line, std::vector<Word>* words)
{
    size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
        } else if (line[i] == '#' && words->empty()) {
            // Only a line's first word can start a comment; later a '#' is part of a word, as in
            // the colour #FF8000.
            break;
        } else {
            Word word;
            // Quoted and plain parts that touch form one word: a"b c"d becomes ab cd. A pair of
            // quotes with nothing between still yields a word, an empty one.
            while (i < line.size() && !IsBlank(line[i])) {
                if (line[i] == '"') {
                    const size_t close = line.find('"', i + 1);
                    if (close == std::string::npos)
                        return false;
                    word.text.append(line, i + 1, close - i - 1);
                    word.quoted = true;
                    i = close + 1;
                } else {
                    word.text += line[i++];
                }
            }
            words->push_back(word);
        }
    }
    return true;
}

bool IsOption(const Word& word)
{
    const size_t eq = word.text.find('=');
    // Quoting keeps a text such as "a=b" an argument. A word that starts with '=' has no name and
    // is an argument too.
    return !word.quoted && eq != std::string::npos && eq > 0;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Appends to out and stops at the first line with an unclosed quote; statements from the lines
// before it stay in out.
bool ParseStatements(const std::string& text, std::vector<Statement>* out, std::string* error)
{
    int lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further newline find gives npos, which min turns into the text's size; start
        // then passes the size and the loop ends. For "a\nb" the lines are 0 to 1 and 2 to 3.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines are skipped, so messages match the text's own numbering.
        ++lineNumber;
        std::vector<Word> words;
        if (!SplitWords(line, &words)) {
            *error = "line " + std::to_string(lineNumber) + ": unclosed quote";
            return false;
        }
        if (words.empty())
            continue;
        Statement s;
        s.line = lineNumber;
        s.verb = words[0].text;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i].text;
            // The first '=' separates, so a=b=c is option a with value b=c.
            const size_t eq = w.find('=');
            if (IsOption(words[i]))
                s.options.emplace_back(w.substr(0, eq), w.substr(eq + 1));
            else
                s.args.push_back(w);
        }
        out->push_back(std::move(s));
    }
    return true;
}

// A wrong count or an unknown option does not stop construction; it is recorded for Finish to
// report. Options are looked at only when the count fits.
StatementArgs::StatementArgs(
    const Statement& statement, ArgCount argCount, std::vector<std::string> optionNames)
    : statement_(statement)
{
    const size_t given = statement.args.size();
    if (argCount.orMore ? given < argCount.count : given != argCount.count) {
        Fail("takes " + std::string(argCount.orMore ? "at least " : "") + std::to_string(argCount.count)
            + " arguments, not " + std::to_string(given));
        return;
    }
    for (const auto& [name, value] : statement.options) {
        if (std::find(optionNames.begin(), optionNames.end(), name) == optionNames.end()) {
            Fail("unknown option \"" + name + "\"");
            return;
        }
    }
}

void StatementArgs::Fail(const std::string& message)
{
    // The first problem wins, so a later one cannot hide it.
    if (problem_.empty())
        problem_ = message;
}

bool StatementArgs::Finish(std::string* error) const
{
    if (problem_.empty())
        return true;
    *error = "line " + std::to_string(statement_.line) + ": " + statement_.verb + ": " + problem_;
    return false;
}

float StatementArgs::ParseNumber(const std::string& word, const std::string& what)
{
    char* end = nullptr;
    const float v = std::strtof(word.c_str(), &end);
    // The end test rejects trailing characters, as in 12px. An empty word needs its own test,
    // since its end is '\0' as well. Words like inf and nan, or a number too large for a float,
    // fail the finite test.
    if (word.empty() || *end != '\0' || !std::isfinite(v)) {
        Fail(what + " \"" + word + "\" is not a number");
        return 0;
    }
    if (std::abs(v) > kMaxNumber) {
        Fail(what + " \"" + word + "\" is out of range");
        return 0;
    }
    return v;
}

Rgba StatementArgs::ParseColour(const std::string& word, const std::string& what)
{
    const bool shaped = (word.size() == 7 || word.size() == 9) && word[0] == '#';
    // Alpha starts at 255, so #RRGGBB is opaque.
    int channels[4] = { 0, 0, 0, 255 };
    // Runs three or four times for a well-shaped word and not at all for others, which are
    // reported after it.
    for (size_t c = 0; shaped && c < (word.size() - 1) / 2; ++c) {
        const int hi = HexDigit(word[1 + 2 * c]);
        const int lo = HexDigit(word[2 + 2 * c]);
        if (hi < 0 || lo < 0) {
            Fail(what + " \"" + word + "\" is not a colour");
            return {};
        }
        // In #FF8000 the middle pair gives 8 * 16 + 0 = 128, returned as about 0.5.
        channels[c] = hi * 16 + lo;
    }
    if (!shaped) {
        Fail(what + " \"" + word + "\" is not a colour (#RRGGBB or #RRGGBBAA)");
        return {};
    }
    return { channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f };
}

float StatementArgs::Number(size_t i)
{
    // An index past the end gives 0 and records nothing; the constructor's count check is what
    // reports missing arguments.
    return i < statement_.args.size() ? ParseNumber(statement_.args[i], "argument " + std::to_string(i + 1))
                                      : 0;
}

int StatementArgs::Integer(size_t i)
{
    if (i >= statement_.args.size())
        return 0;
    const std::string& word = statement_.args[i];
    int v = 0;
    const auto [last, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // from_chars stops at the first character it can't use, so 3.5 ends early and is refused, as
    // are a leading '+' and a value too big for int.
    if (word.empty() || ec != std::errc() || last != word.data() + word.size()) {
        Fail("argument " + std::to_string(i + 1) + " \"" + word + "\" is not a whole number");
        return 0;
    }
    return v;
}

Rgba StatementArgs::Colour(size_t i)
{
    return i < statement_.args.size() ? ParseColour(statement_.args[i], "argument " + std::to_string(i + 1))
                                      : Rgba {};
}

const std::string& StatementArgs::Text(size_t i)
{
    return i < statement_.args.size() ? statement_.args[i] : kEmpty;
}

PointWord StatementArgs::PointAt(size_t i)
{
    if (i >= statement_.args.size())
        return {};
    std::string word = statement_.args[i];
    PointWord point;
    // The mark goes before the numbers are parsed: 10,20* gives x 10, y 20 and marked set.
    if (!word.empty() && word.back() == '*') {
        point.marked = true;
        word.pop_back();
    }
    const size_t comma = word.find(',');
    const std::string what = "point " + std::to_string(i + 1);
    if (comma == std::string::npos) {
        Fail(what + " \"" + statement_.args[i] + "\" is not X,Y");
        return {};
    }
    point.x = ParseNumber(word.substr(0, comma), what);
    // Everything after the first comma is y, so 1,2,3 fails here because "2,3" is not a number.
    point.y = ParseNumber(word.substr(comma + 1), what);
    return point;
}

const std::string* StatementArgs::OptionValue(const std::string& option) const
{
    // When an option is repeated, the first one is used.
    for (const auto& [name, value] : statement_.options) {
        if (name == option)
            return &value;
    }
    return nullptr;
}

bool StatementArgs::Has(const std::string& option) const
{
    return OptionValue(option) != nullptr;
}

float StatementArgs::NumberOption(const std::string& option, float fallback)
{
    const std::string* value = OptionValue(option);
    // An option given with an empty value still counts as given and fails as a number; the
    // fallback is only for an absent one.
    return value ? ParseNumber(*value, option) : fallback;
}

Rgba StatementArgs::ColourOption(const std::string& option, const Rgba& fallback)
{
    const std::string* value = OptionValue(option);
    return value ? ParseColour(*value, option) : fallback;
}

// The first choice is the default, so choices must not be empty. A value outside the list is
// recorded as a problem and the default returned.
std::string StatementArgs::ChoiceOption(const std::string& option, const std::vector<std::string>& choices)
{
    const std::string* value = OptionValue(option);
    if (!value)
        return choices.front();
    if (std::find(choices.begin(), choices.end(), *value) == choices.end()) {
        Fail(option + " \"" + *value + "\" is not one of the choices");
        return choices.front();
    }
    return *value;
}

} // namespace imagegen
