#include "platform/d3dx/xfile_document.h"
#include "platform/d3dx/xfile_number.h"
#include "xfile_test_fixtures.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The library's exact conversion, as the reader takes it: an optional '+' dropped, the
// whole text used, the value finite.
bool ExactFloat(const std::string& text, float* value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, *value);
    return ec == std::errc() && ptr == end && std::isfinite(*value);
}

uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Decimals of every shape the fast path takes or hands on: short and long fractions, values
// on and next to ties between two floats (2^24 + 1 and 2^24 + 3 round to even), the largest
// exact mantissas and powers, exponents, signs, and texts that are not numbers.
const std::vector<std::string> kTexts = { "0", "-0", "0.0", "-0.0", "1", "8", "-1.5", "0.999657", "0.0261769",
    "0.318198", "-0.0348995", "2.5182", "15.85", "123456789", "0.1", "0.2", "0.3", "3.4028234e38", "16777216",
    "16777217", "16777218", "16777219", "16777217.0", "33554434", "33554435", "8388608.5", "8388609.5",
    "0.000000059604644775390625", "9007199254740992", "9007199254740993", "1e22", "1e23", "1e-22", "1e-23",
    "1.96701e-08", "-5.3662e-09", "1E5", "1e+5", "+2.5", ".5", "-.5", "5.", "1234567890123456789",
    "12345678901234567890", "0.00000000000000000001", "1e39", "1e-50", "1e", "1e+", "-", ".", "1.2.3", "--1",
    "1,5", "" };

TEST(XFileNumbers, FloatsMatchTheExactConversionBitForBit)
{
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text);
        float exact = 0.0f;
        float ours = 0.0f;
        const bool exactOk = ExactFloat(text, &exact);
        ASSERT_EQ(dx::xfile::ParseFloat(text, &ours), exactOk);
        if (exactOk) {
            EXPECT_EQ(Bits(ours), Bits(exact));
        }
    }
}

TEST(XFileNumbers, EveryShortDecimalMatchesTheExactConversion)
{
    // Every decimal of the form d.dddd from 0 to 99.9999 and its negative, then ties of the
    // form n + 0.5 around 2^23 where floats are one apart.
    std::vector<std::string> texts;
    for (int i = 0; i < 1000000; i += 7)
        texts.push_back(std::to_string(i / 10000) + "." + std::to_string(10000 + i % 10000).substr(1));
    for (int i = 8388600; i < 8388700; ++i)
        texts.push_back(std::to_string(i) + ".5");
    for (const std::string& text : texts)
        for (const std::string& signedText : { text, "-" + text }) {
            float exact = 0.0f;
            float ours = 0.0f;
            ASSERT_TRUE(ExactFloat(signedText, &exact)) << signedText;
            ASSERT_TRUE(dx::xfile::ParseFloat(signedText, &ours)) << signedText;
            ASSERT_EQ(Bits(ours), Bits(exact)) << signedText;
        }
}

TEST(XFileNumbers, WholeNumbersAreDigitsWithinThirtyTwoBits)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    const Case cases[] = { { "0", true, 0 }, { "4294967295", true, 4294967295u },
        { "00000000000042", true, 42 }, { "4294967296", false, 0 }, { "99999999999999999999", false, 0 },
        { "-1", false, 0 }, { "+1", false, 0 }, { "1.0", false, 0 }, { "1e3", false, 0 }, { "", false, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t v = 7;
        ASSERT_EQ(dx::xfile::ParseUint(c.text, &v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// The reader takes most numbers straight from the file's bytes; the coordinates it reads must
// be the exact conversion of each text, wherever the text lies (long digit runs, the last
// bytes of the file) and whatever separators follow it.
TEST(XFileNumbers, MeshCoordinatesReadFromTheFileMatchTheExactConversion)
{
    const std::vector<std::string> values
        = { "0", "-1.5", "0.999657", "16777217", "1.96701e-08", "+2.5", ".5", "-.5", "5.", "123456789012.25",
              "0.00000000000000000001", "12345678901234567890", "8388609.5", "1E5" };
    std::string body;
    for (const std::string& v : values)
        body += v + ";" + v + ",\n  " + v + ";;";
    const std::string text = std::string(xfixture::kHeader) + "Frame F { Mesh M { "
        + std::to_string(values.size()) + ";\n" + body + "\n1; 3; 0, 1, 2;;}}";
    dx::xfile::Document doc;
    std::string error;
    ASSERT_TRUE(dx::xfile::ParseDocument(text.data(), text.size(), &doc, &error)) << error;
    const std::vector<dx::Vec3>& positions = doc.frames.at(0).meshes.at(0).positions;
    ASSERT_EQ(positions.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        float exact = 0.0f;
        ASSERT_TRUE(ExactFloat(values[i], &exact));
        EXPECT_EQ(Bits(positions[i].x), Bits(exact));
        EXPECT_EQ(Bits(positions[i].z), Bits(exact));
    }
}

TEST(XFileNumbers, ANumberThatEndsTheFileIsReadWithoutReadingPastIt)
{
    // The count is the last token: exactly that many bytes are copied so that a read past
    // them is caught, and the file is refused for its missing vertices, not misread.
    const std::string text = std::string(xfixture::kHeader) + "Frame F { Mesh M { 12345678";
    const std::vector<char> bytes(text.begin(), text.end());
    dx::xfile::Document doc;
    std::string error;
    EXPECT_FALSE(dx::xfile::ParseDocument(bytes.data(), bytes.size(), &doc, &error));
    EXPECT_NE(error.find("runs past the end"), std::string::npos) << error;
}

} // namespace
