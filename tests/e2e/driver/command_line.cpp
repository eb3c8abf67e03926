/*
 * Takes argv two entries at a time from index 1; Next must have returned true before Number, which
 * would otherwise parse a null pointer.
 */
#include "command_line.h"

#include <cstdlib>

namespace e2e {

bool CommandLine::Next()
{
    if (next_ >= argc_)
        return false;
    if (next_ + 1 >= argc_)
        usage_();
    name_ = argv_[next_];
    value_ = argv_[next_ + 1];
    next_ += 2;
    return true;
}

double CommandLine::Number() const
{
    char* end = nullptr;
    const double number = std::strtod(value_, &end);
    // The negated comparison refuses NaN as well as negative numbers.
    if (end == value_ || *end != '\0' || !(number >= 0.0))
        usage_();
    return number;
}

} // namespace e2e
