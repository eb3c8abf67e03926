// The demo story of docs/story.md against what the build makes of it: every picture of
// assets/images/story-pictures.list is a member of the archive the game reads it from, at its
// size and of its kind; the page names no picture the list lacks; and every text its listings
// display is in the glyph table, double-byte, and fits its window by the check the build
// applies to the compiled scripts (scriptc's text_window.h).
#include "platform/d3dx/image_decode.h"
#include "platform/text/cp932.h"
#include "scripting/script_opcodes.h"
#include "support/built_archive.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"
#include "text_window.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VALNERIA_SOURCE_DIR;

std::string ReadText(const fs::path& path)
{
    const std::vector<unsigned char> bytes = testsupport::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// ---- the picture list ----

struct ListedPicture {
    std::string archive;
    std::string member;
    int width = 0;
    int height = 0;
    std::string kind;
};

std::vector<ListedPicture> ReadPictureList()
{
    std::vector<ListedPicture> pictures;
    for (const std::string& line : Lines(ReadText(kSource / "assets/images/story-pictures.list"))) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        ListedPicture p;
        words >> p.archive >> p.member >> p.width >> p.height >> p.kind;
        EXPECT_FALSE(words.fail()) << "a list line without five fields: " << line;
        pictures.push_back(p);
    }
    return pictures;
}

using testsupport::BuiltArchive;

std::uint32_t Alpha(std::uint32_t argb)
{
    return argb >> 24;
}

// What the picture's kind promises; empty when it keeps the promise.
std::string CheckKind(const ListedPicture& p, const dx::Image& image)
{
    const auto at = [&](int x, int y) { return image.pixels[static_cast<size_t>(y) * image.width + x]; };
    if (p.kind == "portrait") {
        // A layer is placed by its top-left corner and stands free: nothing may touch the
        // edges (the faded bottom row keeps at most a trace), and the figure is solid inside.
        for (int x = 0; x < image.width; ++x) {
            if (Alpha(at(x, 0)) > 3 || Alpha(at(x, image.height - 1)) > 3)
                return "ink on the top or bottom edge at x " + std::to_string(x);
        }
        for (int y = 0; y < image.height; ++y) {
            if (Alpha(at(0, y)) > 3 || Alpha(at(image.width - 1, y)) > 3)
                return "ink on the left or right edge at y " + std::to_string(y);
        }
        return Alpha(at(image.width / 2, image.height / 2)) == 255 ? "" : "no solid figure in the middle";
    }
    if (p.kind == "picture") {
        // Drawn opaque at (0, 0): a transparent texel would show black.
        const bool opaque = std::all_of(
            image.pixels.begin(), image.pixels.end(), [](std::uint32_t c) { return Alpha(c) == 255; });
        return opaque ? "" : "not opaque everywhere";
    }
    if (p.kind == "mask") {
        // The brightness becomes the capture's alpha: grey, from black to white, so that the
        // whole transition time is used.
        std::uint32_t darkest = 255, brightest = 0;
        for (std::uint32_t c : image.pixels) {
            const std::uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            if (r != g || g != b || Alpha(c) != 255)
                return "a texel that is not opaque grey";
            darkest = std::min(darkest, r);
            brightest = std::max(brightest, r);
        }
        return darkest <= 8 && brightest >= 247 ? "" : "does not run from black to white";
    }
    if (p.kind == "frame") {
        // Shown above the message window's text: three lines of 28 glyphs from screen
        // (290, 560), which is (290, 203) in the frame placed at (0, 357).
        for (int y = 203; y < 203 + 3 * 31 - 6; ++y) {
            for (int x = 290; x < 290 + 28 * 25; ++x) {
                if (Alpha(at(x, y)) != 0)
                    return "covers the text at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        const bool inked = std::any_of(
            image.pixels.begin(), image.pixels.end(), [](std::uint32_t c) { return Alpha(c) >= 128; });
        return inked ? "" : "shows nothing";
    }
    return "unknown kind \"" + p.kind + "\"";
}

// Why the listed picture is not what the story needs; empty when it is.
std::string CheckPicture(const ListedPicture& p, const std::map<std::string, BuiltArchive>& archives)
{
    const auto archive = archives.find(p.archive);
    if (archive == archives.end())
        return "no such archive";
    const std::vector<std::uint8_t> bytes = archive->second.Member(p.member);
    if (bytes.empty())
        return "not in the archive";
    dx::Image image;
    std::string error;
    if (!dx::DecodeImage(bytes.data(), bytes.size(), &image, &error))
        return "cannot be decoded: " + error;
    if (image.width != p.width || image.height != p.height)
        return "is " + std::to_string(image.width) + " x " + std::to_string(image.height);
    return CheckKind(p, image);
}

TEST(StoryPictures, EveryListedPictureIsInItsArchiveAtItsSizeAndOfItsKind)
{
    const std::vector<ListedPicture> pictures = ReadPictureList();
    ASSERT_GE(pictures.size(), 30u);
    std::map<std::string, BuiltArchive> archives;
    for (const char* file : { "Data1.dat", "Data2.dat" }) {
        archives.emplace(file, file);
        ASSERT_TRUE(archives.at(file).IsOpen()) << file;
    }
    for (const ListedPicture& p : pictures)
        EXPECT_EQ(CheckPicture(p, archives), "") << p.archive << " " << p.member;
}

TEST(StoryPictures, ThePageNamesEveryListedPictureAndNoOther)
{
    std::set<std::string> listed;
    for (const ListedPicture& p : ReadPictureList())
        listed.insert(p.member);
    const std::string page = ReadText(kSource / "docs/story.md");
    const std::regex name(R"((chara|event|mask)/[a-z0-9_]+\.png|sys/frame[0-9]+\.png)");
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), name); it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    for (const std::string& n : named)
        EXPECT_TRUE(listed.count(n)) << n << " is named by docs/story.md but not listed";
    for (const std::string& l : listed)
        EXPECT_TRUE(named.count(l)) << l << " is listed but docs/story.md never names it";
}

// ---- the displayed texts ----

struct DisplayedText {
    int line;
    const scriptc::TextWindow* window;
    std::string utf8;
};

std::vector<std::string> QuotedStrings(const std::string& line)
{
    std::vector<std::string> strings;
    for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open)) {
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos)
            break;
        strings.push_back(line.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return strings;
}

// The texts of the page's ```script listings, by the command that shows them. Template
// placeholders ("{intro}") are not texts.
std::vector<DisplayedText> DisplayedTexts(const std::string& page)
{
    std::vector<DisplayedText> texts;
    bool inListing = false;
    int number = 0;
    for (const std::string& raw : Lines(page)) {
        ++number;
        if (raw.rfind("```", 0) == 0) {
            inListing = !inListing && raw.rfind("```script", 0) == 0;
            continue;
        }
        const size_t start = raw.find_first_not_of(' ');
        if (!inListing || start == std::string::npos)
            continue;
        const std::string line = raw.substr(start);
        const std::string command = line.substr(0, line.find(' '));
        const std::vector<std::string> strings = QuotedStrings(line);
        const auto add = [&](const char* shownBy, const std::string& text) {
            const int opcode = script::FindOpcode(shownBy);
            const scriptc::TextWindow* window
                = opcode < 0 ? nullptr : scriptc::ShownTextWindow(static_cast<std::uint16_t>(opcode));
            if (window && !text.empty() && text[0] != '{')
                texts.push_back({ number, window, text });
        };
        if (command == "say" && strings.size() == 2) {
            add("ShowName", strings[0]);
            add("ShowMessage", strings[1]);
        } else if (strings.size() == 1) {
            add(command.c_str(), strings[0]);
        }
    }
    return texts;
}

// Why the text cannot be shown as written; empty when it can.
std::string CheckText(const DisplayedText& text)
{
    const std::string cp932 = plat::Utf8ToCp932(text.utf8);
    if (plat::Cp932ToUtf8(cp932) != text.utf8)
        return "a character that CP932 lacks";
    return testsupport::ShownTextProblem(*text.window, cp932);
}

TEST(StoryTexts, EveryDisplayedTextIsInTheGlyphTableAndFitsItsWindow)
{
    const std::vector<DisplayedText> texts = DisplayedTexts(ReadText(kSource / "docs/story.md"));
    EXPECT_GE(texts.size(), 400u) << "the listings' texts were not found";
    for (const DisplayedText& text : texts) {
        const std::string problem = CheckText(text);
        EXPECT_EQ(problem, "") << "docs/story.md:" << text.line << ": " << text.window->what << " \""
                               << text.utf8 << "\"";
    }
}

} // namespace
