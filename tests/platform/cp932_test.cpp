#include "platform/text/cp932.h"

#include <gtest/gtest.h>

namespace {

std::string Utf8(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

struct RoundTrip {
    const char* cp932; // compiled with the CP932 execution character set
    const char8_t* utf8;
    std::string expectedBytes;
};

class Cp932RoundTrip : public testing::TestWithParam<RoundTrip> { };

TEST_P(Cp932RoundTrip, ConvertsBothWaysWithoutLoss)
{
    const RoundTrip& c = GetParam();
    EXPECT_EQ(std::string(c.cp932), c.expectedBytes) << "literal not compiled to CP932";
    EXPECT_EQ(plat::Cp932ToUtf8(c.cp932), Utf8(c.utf8));
    EXPECT_EQ(plat::Utf8ToCp932(Utf8(c.utf8)), c.expectedBytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, Cp932RoundTrip,
    testing::Values(RoundTrip { "", u8"", "" }, RoundTrip { "abc/\\~", u8"abc/\\~", "abc/\\~" },
        // 0x5C as a trail byte must stay part of the character, not become a backslash.
        RoundTrip { "ソ", u8"ソ", "\x83\x5C" }, RoundTrip { "表示", u8"表示", "\x95\x5C\x8E\xA6" },
        RoundTrip { "ヴァルネリア体験版v2", u8"ヴァルネリア体験版v2",
            "\x83\x94\x83\x40\x83\x8B\x83\x6C\x83\x8A\x83\x41\x91\xCC\x8C\xB1\x94\xC5v2" },
        RoundTrip { "エラー", u8"エラー", "\x83\x47\x83\x89\x81\x5B" },
        RoundTrip { "０１９", u8"０１９", "\x82\x4F\x82\x50\x82\x58" },
        RoundTrip { "ｱｲ", u8"ｱｲ", "\xB1\xB2" }));

TEST(Cp932, LongTextCrossesTheWorkBuffer)
{
    std::string cp932;
    std::string utf8;
    for (int i = 0; i < 1000; ++i) {
        cp932 += "表";
        utf8 += Utf8(u8"表");
    }
    EXPECT_EQ(plat::Cp932ToUtf8(cp932), utf8);
    EXPECT_EQ(plat::Utf8ToCp932(utf8), cp932);
}

struct Damaged {
    std::string input;
    std::string expected;
};

TEST(Cp932, InvalidBytesAreReplacedAndTheRestKept)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const Damaged cases[] = {
        { "\x81", replacement }, // lead byte at the end
        { "a\x81 b", "a" + replacement + " b" }, // lead byte with a bad trail
        { "\x95\x5C\xFF!", Utf8(u8"表") + replacement + "!" },
    };
    for (const Damaged& c : cases)
        EXPECT_EQ(plat::Cp932ToUtf8(c.input), c.expected);
}

TEST(Cp932, UnmappableOrBrokenUtf8GivesOneQuestionMarkPerCharacter)
{
    const Damaged cases[] = {
        { Utf8(u8"a😀b"), "a?b" }, // valid but outside CP932
        { "x\xE3\x82", "x?" }, // cut off inside a character
        { "\xC3(", "?(" }, // lead byte without its continuation
    };
    for (const Damaged& c : cases)
        EXPECT_EQ(plat::Utf8ToCp932(c.input), c.expected);
}

} // namespace
