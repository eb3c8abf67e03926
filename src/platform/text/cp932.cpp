#include "platform/text/cp932.h"

#include <cerrno>
#include <iconv.h>

namespace plat {
namespace {

// One open conversion per direction and thread; iconv descriptors carry shift state and
// are not safe to share between threads.
class Converter {
public:
    Converter(const char* to, const char* from)
        : cd_(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // skipUtf8Sequence: an unconvertible character in UTF-8 input is skipped whole, so
    // that one character gives one replacement.
    std::string convert(std::string_view in, std::string_view replacement, bool skipUtf8Sequence)
    {
        std::string out;
        if (!valid()) {
            out.assign(in);
            return out;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[256];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t result = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst);
            if (result != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ, or EINVAL for a character cut off at the end: replace it and go on.
            out.append(replacement);
            do {
                ++src;
                --srcLeft;
            } while (skipUtf8Sequence && srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst);
        return out;
    }

private:
    iconv_t cd_;
};

} // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    thread_local Converter converter("UTF-8", "CP932");
    constexpr std::string_view replacementUtf8 = "\xEF\xBF\xBD"; // U+FFFD
    return converter.convert(cp932, replacementUtf8, false);
}

std::string Utf8ToCp932(std::string_view utf8)
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter.convert(utf8, "?", true);
}

} // namespace plat
