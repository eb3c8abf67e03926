/*
 * Turns the text of a content table into lists of models and stages, one line at a time. A model
 * line opens an entry, and the variant lines below it change that entry until another model,
 * stage, generate, folder or rows line. A rows line leaves names behind, from which each later
 * folder line makes one stage per name, so the order of lines carries meaning. The first fault
 * ends the reading with false and a message naming its line; entries read before it stay in the
 * table.
 */
#include "content_table.h"

#include "line_reader.h"

namespace xrig {

namespace {

// Five words are the keyword, the material and three numbers; a sixth sets rgba[3], which
// otherwise keeps the default of Colour. The variant receives the colour only once the whole line
// has been read.
bool ParseColour(const LineReader& l, RigVariant* v, std::string* error)
{
    RigVariant::Colour c;
    if (!l.Has(1))
        return l.Fail("colour needs a material", error);
    c.material = l.Word(1);
    for (int i = 0; i < 3; ++i)
        if (!l.Float(2 + i, &c.rgba[i], error))
            return false;
    if (l.Count() > 5 && (!l.Float(5, &c.rgba[3], error) || !l.Exactly(6, error)))
        return false;
    v->colours.push_back(c);
    return true;
}

// One value serves all axes, so "scale 2" gives 2, 2, 2; any other count must be three values. The
// counts include the keyword, hence 2 and 4.
bool ParseScale(const LineReader& l, RigVariant* v, std::string* error)
{
    if (l.Count() == 2) {
        float s = 0;
        if (!l.Float(1, &s, error))
            return false;
        v->scale = { s, s, s };
    } else if (!l.Vec(1, &v->scale, error) || !l.Exactly(4, error)) {
        return false;
    }
    return (v->scale.x > 0 && v->scale.y > 0 && v->scale.z > 0) || l.Fail("a scale must be above 0", error);
}

// A line that changes the model above it.
bool ParseVariantLine(const LineReader& l, RigVariant* v, std::string* error)
{
    const std::string& k = l.Keyword();
    if (k == "scale")
        return ParseScale(l, v, error);
    if (k == "colour")
        return ParseColour(l, v, error);
    if (k == "with" || k == "without") {
        if (!l.Exactly(2, error))
            return false;
        (k == "with" ? v->with : v->without).push_back(l.Word(1));
        return true;
    }
    if (k == "grow") {
        float f = 0;
        if (!l.Exactly(3, error) || !l.Float(2, &f, error))
            return false;
        if (f <= 0)
            return l.Fail("a part grows by a factor above 0", error);
        v->grows.push_back({ l.Word(1), f });
        return true;
    }
    if (k == "image") {
        if (!l.Exactly(3, error))
            return false;
        v->images.push_back({ l.Word(1), l.Word(2) });
        return true;
    }
    return l.Fail("unknown keyword \"" + k + "\"", error);
}

// Read as an int, so a seed above the range of int is refused as a bad number before the sign is
// tested.
bool ParseSeed(const LineReader& l, size_t at, uint32_t* seed, std::string* error)
{
    int s = 0;
    if (!l.Int(at, &s, error))
        return false;
    if (s < 0)
        return l.Fail("a seed is 0 or more", error);
    *seed = static_cast<uint32_t>(s);
    return true;
}

class TableReader {
public:
    TableReader(ContentTable* table, std::string* error)
        : table_(table)
        , error_(error)
    {
    }

    bool Line(const LineReader& l)
    {
        const std::string& k = l.Keyword();
        if (k == "model") {
            if (!l.Exactly(3, error_))
                return false;
            table_->models.push_back({ l.Number(), l.Word(1), l.Word(2), {} });
            // Points into the vector, which may move its entries when it grows. Only model lines
            // add to it, and each sets the pointer anew right after.
            current_ = &table_->models.back();
            return true;
        }
        if (k == "stage" || k == "generate" || k == "folder" || k == "rows") {
            // Closes the model above, so that a variant line after a stage is refused instead of
            // changing a model further up.
            current_ = nullptr;
            return k == "stage" ? Stage(l) : k == "rows" ? Rows(l) : Generated(l);
        }
        if (!current_)
            return l.Fail("\"" + k + "\" outside a model", error_);
        return ParseVariantLine(l, &current_->variant, error_);
    }

private:
    // stage MEMBER DESCRIPTION PALETTE
    bool Stage(const LineReader& l)
    {
        if (!l.Exactly(4, error_))
            return false;
        StageEntry e;
        e.line = l.Number();
        e.member = l.Word(1);
        e.rigFile = l.Word(2);
        e.palette = l.Word(3);
        table_->stages.push_back(e);
        return true;
    }

    bool Rows(const LineReader& l)
    {
        if (l.Count() < 2)
            return l.Fail("rows needs at least one name", error_);
        // Replaces the names of any earlier rows line; word 0 is the keyword, so word i goes to
        // place i - 1.
        rows_.assign(l.Count() - 1, "");
        for (size_t i = 1; i < l.Count(); ++i)
            rows_[i - 1] = l.Word(i);
        return true;
    }

    // generate MEMBER KIND STYLE SEED PALETTE: one stage, its member's name as its row.
    // folder FOLDER KIND STYLE SEED PALETTE: every row of the last "rows" in that folder.
    bool Generated(const LineReader& l)
    {
        StageEntry e;
        e.line = l.Number();
        if (!l.Exactly(6, error_) || !ParseSeed(l, 4, &e.seed, error_))
            return false;
        e.kind = l.Word(2);
        e.style = l.Word(3);
        e.palette = l.Word(5);
        if (e.kind != "field" && e.kind != "cave")
            return l.Fail("unknown generator \"" + e.kind + "\"", error_);
        if (l.Keyword() == "generate") {
            e.member = l.Word(1);
            // Without a slash rfind gives npos, and adding 1 wraps to 0, the start of the name.
            // For "map/f01.x" slash is 4 and the dot is at 7, so the row is the 3 characters
            // "f01". Without a dot the length is huge and substr stops at the end.
            const size_t slash = e.member.rfind('/') + 1;
            e.row = e.member.substr(slash, e.member.rfind('.') - slash);
            table_->stages.push_back(e);
            return true;
        }
        if (rows_.empty())
            return l.Fail("a folder before any rows", error_);
        if (l.Word(1).empty() || l.Word(1).back() != '/')
            return l.Fail("a folder ends in \"/\"", error_);
        // One entry is reused and only member and row change, so the stages of a folder share
        // kind, style, seed, palette and line. Rows a and b with the folder "map/" give map/a.x
        // and map/b.x.
        for (const std::string& row : rows_) {
            e.member = l.Word(1) + row + ".x";
            e.row = row;
            table_->stages.push_back(e);
        }
        return true;
    }

    ContentTable* table_;
    std::string* error_;
    // The model that variant lines change; null before the first model and after a line of another
    // kind.
    ModelEntry* current_ = nullptr;
    std::vector<std::string> rows_;
};

} // namespace

bool ParseContentTable(const std::string& text, ContentTable* table, std::string* error)
{
    error->clear();
    TableReader reader(table, error);
    int lastLine = 0;
    return ForEachLine(
        text, [&](const LineReader& l) { return reader.Line(l); }, &lastLine);
}

} // namespace xrig
