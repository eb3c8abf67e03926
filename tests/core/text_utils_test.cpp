/*
 * Checks the text helpers on Shift-JIS strings, where a character takes one or two bytes and the
 * second byte can equal an ASCII character such as the backslash. The expected texts are written
 * as ordinary literals, so they match only when the compiler encodes them as Shift-JIS. Tests that
 * write into a buffer fill it with '#' first, so that a byte written past the permitted end shows
 * up.
 */
#include "core/text_utils.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CountDigits, CountsDecimalDigitsAndOneForZeroAndNegatives)
{
    const struct {
        std::int32_t value;
        std::int32_t digits;
    } cases[] = { { 0, 1 }, { 9, 1 }, { 10, 2 }, { 99, 2 }, { 100, 3 }, { 999999, 6 }, { 1000000000, 10 },
        { INT_MAX, 10 }, { -5, 1 }, { INT_MIN, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(CountDigits(c.value), c.digits) << c.value;
}

TEST(FormatFullWidthNumber, WritesFullWidthDigitsWithoutLeadingZeros)
{
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        { 0, "０" },
        { 7, "７" },
        { 120, "１２０" },
        { 1000, "１０００" },
        { -7, "０" },
        { INT_MIN, "０" },
        { INT_MAX, "２１４７４８３６４７" },
    };
    for (const auto& c : cases) {
        // Each digit takes two bytes, so INT_MAX with its 10 digits needs 20 bytes and the NUL.
        // The 4 extra bytes make an overrun visible.
        char out[kFullWidthNumberSize + 4];
        std::memset(out, '#', sizeof out);
        FormatFullWidthNumber(out, c.value);
        EXPECT_STREQ(out, c.text) << c.value;
        const std::size_t written = std::strlen(c.text) + 1;
        for (std::size_t i = written; i < sizeof out; ++i)
            EXPECT_EQ(out[i], '#') << "byte " << i << " past the NUL was written for " << c.value;
    }
}

TEST(FormatFullWidthNumber, DigitsAreTheShiftJisPairs0x82And0x4FPlusDigit)
{
    char out[kFullWidthNumberSize];
    FormatFullWidthNumber(out, 1234567890);
    ASSERT_EQ(std::strlen(out), 20u);
    const char expected[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0 };
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(static_cast<unsigned char>(out[2 * i]), 0x82);
        // The digit 9, for example, is the pair 0x82 0x58. The casts are needed because 0x82 is
        // negative where char is signed.
        EXPECT_EQ(static_cast<unsigned char>(out[2 * i + 1]), 0x4F + expected[i]);
    }
}

TEST(ReplaceAll, ReplacesEveryOccurrenceWithinTheBuffer)
{
    const struct {
        const char* text;
        std::size_t capacity;
        const char* find;
        const char* repl;
        const char* result;
    } cases[] = {
        { "model\\map\\town.x", 64, "\\", "/", "model/map/town.x" },
        { "aXa", 64, "a", "aa", "aaXaa" },
        { "aaa", 64, "aa", "b", "ba" },
        { "no match", 64, "zz", "y", "no match" },
        { "abc", 64, "", "zzz", "abc" },
        { "@v and @v", 64, "@v", "１２", "１２ and １２" },
        { "", 64, "a", "b", "" },
        { "shrink me", 64, "shrink ", "", "me" },
        // Cut to the capacity less the NUL.
        { "@v@v@v", 8, "@v", "abc", "abcabca" },
        // A double-byte character that does not fit whole is dropped whole.
        { "@v", 6, "@v", "x０１", "x０１" },
        { "@v", 5, "@v", "x０１", "x０" },
        { "@v", 3, "@v", "x０１", "x" },
        { "ab", 1, "a", "b", "" },
        // "　" (81 40) and "ァ" (83 40) end on the byte of "@": only whole characters match.
        { "　v@v", 64, "@v", "１", "　v１" },
        { "ァvァ@v", 64, "@v", "１", "ァvァ１" },
    };
    // The cases also fix how matching proceeds: from left to right, without searching the inserted
    // text again. So "aaa" with "aa" -> "b" gives "ba", and "a" -> "aa" ends instead of growing
    // forever. An empty search text changes nothing.
    for (const auto& c : cases) {
        char buffer[80] = {};
        std::memset(buffer, '#', sizeof buffer);
        std::strcpy(buffer, c.text);
        EXPECT_EQ(ReplaceAll(buffer, c.capacity, c.find, c.repl), buffer);
        EXPECT_STREQ(buffer, c.result) << c.text << " / " << c.find << " -> " << c.repl;
        // The check starts at the larger of the two sizes, because strcpy itself may fill more
        // than the capacity: "ab" takes 3 bytes where the capacity is 1.
        for (std::size_t i = std::max(c.capacity, std::strlen(c.text) + 1); i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << "wrote past the capacity at " << i;
    }
}

TEST(ReplaceAll, NeverWritesPastTheCapacity)
{
    // Guard bytes right after a 16-byte buffer catch any write past it.
    char storage[32];
    std::memset(storage, '#', sizeof storage);
    std::strcpy(storage, "@g@g@g@g@g");
    ReplaceAll(storage, 16, "@g", "９９９９９９");
    // One replacement is 12 bytes. Of the 15 usable bytes, 12 go to the first and 2 to one more
    // character; the last byte cannot hold half a character, so the length is 14.
    EXPECT_EQ(std::strlen(storage), 14u);
    for (std::size_t i = 16; i < sizeof storage; ++i)
        ASSERT_EQ(storage[i], '#') << i;
}

TEST(ReplaceAll, ArrayFormTakesTheArraySizeAsCapacity)
{
    struct {
        char text[8] = "a@v";
        char guard[8] = "#######";
    } buffers;
    ReplaceAll(buffers.text, "@v", "１２３４");
    // The 8 bytes hold "a", three double-byte digits and the NUL, so the fourth digit is dropped.
    // The guard lies directly behind the text and would show an overrun.
    EXPECT_STREQ(buffers.text, "a１２３");
    EXPECT_STREQ(buffers.guard, "#######");
}

TEST(GetSjisByteKind, ClassifiesByScanningFromTheStart)
{
    // "０" = 82 4F; "ソ" = 83 5C (a trail byte that is also the backslash); 81 7F is a lead
    // followed by a non-trail byte.
    const char text[] = "A\x82\x4F\x83\x5C\\\x81\x7F\x82";
    // Position 6 is a lead by its own value, although the byte after it is no trail and counts as
    // single. Position 8 is a lead with only the NUL behind it. Positions before the start or past
    // the end give single.
    const struct {
        std::int32_t pos;
        int kind;
    } cases[] = { { 0, kSjisSingle }, { 1, kSjisLead }, { 2, kSjisTrail }, { 3, kSjisLead },
        { 4, kSjisTrail }, { 5, kSjisSingle }, { 6, kSjisLead }, { 7, kSjisSingle }, { 8, kSjisLead },
        { 9, kSjisSingle }, { 40, kSjisSingle }, { -1, kSjisSingle } };
    for (const auto& c : cases)
        EXPECT_EQ(GetSjisByteKind(text, c.pos), c.kind) << c.pos;
}

TEST(GetSjisByteKind, LeadBytesFollowedByLeadBytesPairUp)
{
    // 0x82 0x82 is one double-byte character (0x82 is a valid trail), so the third byte leads.
    const char text[] = "\x82\x82\x82\x4F";
    EXPECT_EQ(GetSjisByteKind(text, 1), kSjisTrail);
    EXPECT_EQ(GetSjisByteKind(text, 2), kSjisLead);
    EXPECT_EQ(GetSjisByteKind(text, 3), kSjisTrail);
}

TEST(GetFileNamePart, PointsAfterTheLastSlash)
{
    const struct {
        const char* path;
        std::size_t offset;
    } cases[] = { { "model/map/town.x", 10 }, { "town.x", 0 }, { "model/", 6 }, { "", 0 }, { "/a", 1 },
        { "tex/ソ.png", 4 } };
    // This compares addresses, not text: the result must point into the given path, at an offset
    // counted in bytes. For "model/" that is the closing NUL, an empty name.
    for (const auto& c : cases)
        EXPECT_EQ(GetFileNamePart(c.path), c.path + c.offset) << c.path;
}

// The conversion works in place and keeps the length. In the bytes 83 5C 5C the first 5C is the
// trail of a character and stays; only the second is a real backslash and becomes a slash.
TEST(ConvertBackslashesToSlashes, TouchesOnlySingleByteBackslashes)
{
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        { "sys\\logo.png", "sys/logo.png" },
        { "\\\\a\\", "//a/" },
        { "sys\\ソ\\表.png", "sys/ソ/表.png" },
        { "\x83\x5C\x5C", "\x83\x5C/" },
        { "no change", "no change" },
    };
    for (const auto& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.text);
        ConvertBackslashesToSlashes(buffer);
        EXPECT_STREQ(buffer, c.result) << c.text;
    }
}

} // namespace
