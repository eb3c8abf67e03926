#pragma once

#include "platform/d3dx/math.h"

#include <string>
#include <vector>

namespace xrig {

// The words of one line of a description, with typed reads that name the line on failure.
class LineReader {
public:
    LineReader(const std::string& line, int number);

    bool Empty() const { return words_.empty(); }
    const std::string& Keyword() const { return words_[0]; }
    size_t Count() const { return words_.size(); }
    bool Has(size_t i) const { return i < words_.size(); }
    const std::string& Word(size_t i) const { return words_[i]; }
    int Number() const { return number_; }

    bool Float(size_t i, float* out, std::string* error) const;
    bool Int(size_t i, int* out, std::string* error) const;
    bool Vec(size_t i, dx::Vec3* v, std::string* error) const;
    // Fails unless the line has exactly `count` words.
    bool Exactly(size_t count, std::string* error) const;
    // Always false, with "line N: reason" in error.
    bool Fail(const std::string& reason, std::string* error) const;

private:
    int number_;
    std::vector<std::string> words_;
};

// Calls `line` with a reader for every line of text that is not empty once comments ('#' to
// the end of the line) are cut; stops at the first line it refuses.
template <typename Line> bool ForEachLine(const std::string& text, Line&& line, int* lastLine)
{
    size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        std::string content = text.substr(start, end - start);
        content = content.substr(0, content.find('#'));
        LineReader reader(content, number);
        if (!reader.Empty() && !line(reader))
            return false;
        start = end + 1;
    }
    *lastLine = number;
    return true;
}

} // namespace xrig
