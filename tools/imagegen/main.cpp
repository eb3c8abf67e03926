// imagegen: draws one picture from a text description (docs/imagegen.md) into a PNG or a
// 24-bit BMP file, chosen by the output's extension, or with --embed into a C++ source
// that holds the PNG's bytes.
#include "image_files.h"
#include "painter.h"
#include "statement.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// embedSymbol is empty for a plain picture file, and both ParseOptions and Encode tell the two
// modes apart by that.
struct Options {
    std::string embedSymbol;
    std::string description;
    std::string output;
};

void PrintUsage()
{
    std::fprintf(stderr,
        "usage: imagegen DESCRIPTION OUT.png|OUT.bmp\n"
        "       imagegen --embed SYMBOL DESCRIPTION OUT.cpp\n");
}

bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ParseOptions(int argc, char** argv, Options* options)
{
    int i = 1;
    // Both forms have a fixed argument count, the program name included: five with --embed, three
    // without.
    if (argc == 5 && std::string(argv[1]) == "--embed") {
        options->embedSymbol = argv[2];
        i = 3;
    } else if (argc != 3) {
        return false;
    }
    options->description = argv[i];
    options->output = argv[i + 1];
    // Embedded output is C++ source, so its extension is not tested.
    if (!options->embedSymbol.empty())
        return true;
    // The comparison is case-sensitive, so OUT.PNG is refused.
    return EndsWith(options->output, ".png") || EndsWith(options->output, ".bmp");
}

bool ReadText(const std::string& path, std::string* text, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be opened";
        return false;
    }
    std::stringstream s;
    // For an empty file this sets only s's failbit; the text is then empty and the read still
    // counts as a success.
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// Returns the content of the finished file. For a picture the string is a plain byte container and
// may hold zero bytes.
std::string Encode(const imagegen::Canvas& canvas, const Options& options)
{
    if (!options.embedSymbol.empty())
        return imagegen::EmbedAsSource(imagegen::EncodePng(canvas), options.embedSymbol);
    const std::vector<uint8_t> bytes
        = EndsWith(options.output, ".bmp") ? imagegen::EncodeBmp(canvas) : imagegen::EncodePng(canvas);
    return std::string(bytes.begin(), bytes.end());
}

// Paints and encodes in memory before WriteFile is called, so a bad description leaves an existing
// output file as it was.
bool Run(const Options& options, std::string* error)
{
    std::string text;
    std::vector<imagegen::Statement> statements;
    std::unique_ptr<imagegen::Canvas> canvas;
    if (!ReadText(options.description, &text, error))
        return false;
    // The error from ReadText already starts with the path, so the prefix is added only for these
    // two steps.
    if (!imagegen::ParseStatements(text, &statements, error)
        || !imagegen::PaintDescription(statements, &canvas, error)) {
        *error = options.description + ": " + *error;
        return false;
    }
    if (imagegen::WriteFile(options.output, Encode(*canvas, options), error))
        return true;
    // A write that fails partway could leave a cut-off file, so whatever stands at the path is
    // removed, an older output included.
    std::remove(options.output.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        PrintUsage();
        return 2;
    }
    std::string error;
    if (!Run(options, &error)) {
        std::fprintf(stderr, "imagegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
