/*
 * Splits a line at white space and reads its words as numbers, wording each failure with the
 * number of the line. The reads return false once the message is set, so callers can chain them
 * with && and ||.
 */
#include "line_reader.h"

#include <charconv>
#include <sstream>

namespace xrig {

LineReader::LineReader(const std::string& line, int number)
    : number_(number)
{
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words_.push_back(w);
}

namespace {

// A whole word as a number of type T.
template <typename T> bool ParseWord(const std::string& w, T* out)
{
    // Without the test of ptr, "1.5x" would pass as 1.5, and "2.5" as the whole number 2.
    auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), *out);
    return ec == std::errc() && ptr == w.data() + w.size();
}

} // namespace

bool LineReader::Float(size_t i, float* out, std::string* error) const
{
    if (!Has(i))
        return Fail("missing number", error);
    return ParseWord(words_[i], out) || Fail("bad number \"" + words_[i] + "\"", error);
}

bool LineReader::Int(size_t i, int* out, std::string* error) const
{
    if (!Has(i))
        return Fail("missing number", error);
    return ParseWord(words_[i], out) || Fail("bad whole number \"" + words_[i] + "\"", error);
}

bool LineReader::Vec(size_t i, dx::Vec3* v, std::string* error) const
{
    // Stops at the first bad number, so the message names that one; earlier parts of v are already
    // set then.
    return Float(i, &v->x, error) && Float(i + 1, &v->y, error) && Float(i + 2, &v->z, error);
}

// The count includes the keyword, while the message counts values only: Exactly(3) on a line with
// too few words says "needs 2 values".
bool LineReader::Exactly(size_t count, std::string* error) const
{
    if (words_.size() < count)
        return Fail("\"" + Keyword() + "\" needs " + std::to_string(count - 1) + " values", error);
    if (words_.size() > count)
        return Fail("unexpected \"" + words_[count] + "\"", error);
    return true;
}

bool LineReader::Fail(const std::string& reason, std::string* error) const
{
    *error = "line " + std::to_string(number_) + ": " + reason;
    return false;
}

} // namespace xrig
