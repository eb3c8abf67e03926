/*
 * Carries out a parsed picture description, one statement after another, on a canvas. The first
 * statement gives the size; each later one is looked up in the Verbs table, whose entry holds the
 * argument count, the option names and the code that reads the arguments and calls the drawing
 * function. Handlers return nothing: they report trouble with Fail on the StatementArgs, and
 * PaintDescription learns of it from Finish once the handler is done. The canvas reaches the
 * caller only when every statement has succeeded, so whatever was drawn before a failure is
 * dropped with it.
 */
#include "painter.h"

#include "paths.h"
#include "shapes.h"
#include "text_painter.h"

#include <functional>

namespace imagegen {
namespace {

// What a handler needs besides its arguments. Both members refer to objects that PaintDescription
// owns, so a handler must not keep them beyond its call.
struct Context {
    Canvas& canvas;
    TextPainter& text;
};

using Handler = std::function<void(StatementArgs&, Context&)>;

// One kind of statement. argCount and options are handed to StatementArgs before paint runs, so
// both have to keep in step with what paint reads.
struct Verb {
    const char* name;
    ArgCount argCount;
    std::vector<std::string> options;
    Handler paint;
};

constexpr int kMaxOutline = 8;

const std::vector<std::string> kTextOptions
    = { "outline", "outlinewidth", "bold", "face", "align", "spacing" };

// Shared by text and digits. A Fail in here does not cut the reading short and a style comes back
// in either case, so the callers ask Finish before they paint with it.
TextStyle ReadTextStyle(StatementArgs& a, int height, const Rgba& colour)
{
    TextStyle style;
    style.height = height;
    style.colour = colour;
    style.outline = a.ColourOption("outline", Rgba { 0, 0, 0, 1 });
    // Without outline the width is 0, whatever outlinewidth says. With it the width is 1 unless
    // given, and 0 or anything above 8 fails.
    style.outlineWidth = a.Has("outline") ? a.NumberOption("outlinewidth", 1) : 0;
    if (a.Has("outline") && (style.outlineWidth <= 0 || style.outlineWidth > kMaxOutline))
        a.Fail("outline width must be above 0 and at most " + std::to_string(kMaxOutline));
    style.bold = a.ChoiceOption("bold", { "0", "1" }) == "1";
    style.mincho = a.ChoiceOption("face", { "gothic", "mincho" }) == "mincho";
    style.spacing = a.NumberOption("spacing", 0);
    const std::string align = a.ChoiceOption("align", { "left", "centre", "right" });
    style.align = align == "left" ? Align::Left : align == "centre" ? Align::Centre : Align::Right;
    if (height < 1 || height > plat::kMaxGlyphHeight)
        a.Fail("text height " + std::to_string(height) + " is out of range");
    return style;
}

bool Horizontal(StatementArgs& a)
{
    return a.ChoiceOption("dir", { "vertical", "horizontal" }) == "horizontal";
}

void PaintTextStatement(StatementArgs& a, Context& c)
{
    const float x = a.Number(0), y = a.Number(1);
    const TextStyle style = ReadTextStyle(a, a.Integer(2), a.Colour(3));
    std::string error;
    // Finish comes first, so bad arguments keep PaintText from being called. The short circuit
    // then leaves the Fail below to errors from PaintText alone.
    if (a.Finish(&error) && !c.text.PaintText(c.canvas, x, y, a.Text(4), style, &error))
        a.Fail(error);
}

void PaintDigitsStatement(StatementArgs& a, Context& c)
{
    const float x = a.Number(0), y = a.Number(1);
    const int cell = a.Integer(2);
    if (cell < 1)
        a.Fail("cell size must be at least 1");
    const Rgba colour = a.Colour(3);
    // The height follows the cell size unless given: a cell of 16 asks for digits 16 high. A
    // fraction is cut off, so a height of 12.7 becomes 12.
    const TextStyle style
        = ReadTextStyle(a, static_cast<int>(a.NumberOption("height", static_cast<float>(cell))), colour);
    std::string error;
    if (a.Finish(&error) && !c.text.PaintDigits(c.canvas, x, y, cell, style, &error))
        a.Fail(error);
}

// The points from argument `first` on.
std::vector<PathPoint> ReadPoints(StatementArgs& a, size_t first)
{
    std::vector<PathPoint> points;
    for (size_t i = first; i < a.Count(); ++i) {
        const PointWord w = a.PointAt(i);
        points.push_back({ { w.x, w.y }, w.marked });
    }
    return points;
}

// Keeps the positions and drops the marks, so marked makes no difference to a polygon or to a
// curve with smooth 0.
std::vector<Point> Corners(const std::vector<PathPoint>& points)
{
    std::vector<Point> out;
    for (const PathPoint& p : points)
        out.push_back(p.at);
    return out;
}

const std::vector<std::string> kOutlineOptions = { "edge", "border" };

OutlineStyle ReadOutline(StatementArgs& a, const Rgba& fill)
{
    OutlineStyle style;
    style.fill = fill;
    style.border = a.NumberOption("border", 0);
    style.edge = a.ColourOption("edge", Rgba { 0, 0, 0, 1 });
    if (style.border < 0)
        a.Fail("border must not be negative");
    return style;
}

// FadeAlpha is called only in the else branch, so factors outside the range do not reach it; 0 and
// 1 themselves pass.
void PaintFadeStatement(StatementArgs& a, Context& c)
{
    const float from = a.Number(4), to = a.Number(5);
    if (from < 0 || from > 1 || to < 0 || to > 1)
        a.Fail("the fade's factors must lie between 0 and 1");
    else
        FadeAlpha(c.canvas, a.Number(0), a.Number(1), a.Number(2), a.Number(3), from, to, Horizontal(a));
}

// Takes options by value, so the shared list stays as it is for the other verbs.
std::vector<std::string> WithOptions(std::vector<std::string> options, const std::vector<std::string>& more)
{
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// The table is built on the first call and then kept, so the pointers FindVerb returns stay valid.
// It has no entry for size, which makes a second size statement an unknown one.
const std::vector<Verb>& Verbs()
{
    static const std::vector<Verb> verbs = {
        { "fill", 1, {}, [](StatementArgs& a, Context& c) { c.canvas.Fill(a.Colour(0)); } },
        { "multiply", 1, {}, [](StatementArgs& a, Context& c) { c.canvas.Multiply(a.Colour(0)); } },
        { "noise", 4, { "octaves", "x", "y", "w", "h" },
            [](StatementArgs& a, Context& c) {
                // The seed may be negative; the cast to uint32_t further down turns -1 into
                // 4294967295.
                const int seed = a.Integer(0), cells = a.Integer(1);
                const int octaves = static_cast<int>(a.NumberOption("octaves", 3));
                NoiseArea area { static_cast<int>(a.NumberOption("x", 0)),
                    static_cast<int>(a.NumberOption("y", 0)), 0, 0 };
                // w and h reach to the picture's far edge unless given: x 64 in a picture 256 wide
                // gives w 192. An x at or past the edge then gives a w below 1, which the test
                // below refuses.
                area.w = static_cast<int>(a.NumberOption("w", static_cast<float>(c.canvas.width() - area.x)));
                area.h
                    = static_cast<int>(a.NumberOption("h", static_cast<float>(c.canvas.height() - area.y)));
                if (area.x < 0 || area.y < 0 || area.w < 1 || area.h < 1 || area.x + area.w > c.canvas.width()
                    || area.y + area.h > c.canvas.height())
                    a.Fail("the noise's area must lie inside the picture");
                else if (cells < 1 || cells > area.w)
                    a.Fail("noise cells must be 1 to the area's width");
                else if (octaves < 1 || octaves > 8)
                    a.Fail("noise octaves must be 1 to 8");
                else
                    PaintNoise(c.canvas, area, static_cast<uint32_t>(seed), cells, octaves, a.Colour(2),
                        a.Colour(3));
            } },
        { "rect", 5, {},
            [](StatementArgs& a, Context& c) {
                FrameStyle s;
                // With both ends of the gradient equal, the fill is one flat colour.
                s.fill = s.fill2 = a.Colour(4);
                PaintFrame(c.canvas, a.Number(0), a.Number(1), a.Number(2), a.Number(3), s);
            } },
        { "gradient", 6, { "dir" },
            [](StatementArgs& a, Context& c) {
                FrameStyle s;
                s.fill = a.Colour(4);
                s.fill2 = a.Colour(5);
                s.horizontal = Horizontal(a);
                PaintFrame(c.canvas, a.Number(0), a.Number(1), a.Number(2), a.Number(3), s);
            } },
        { "frame", 4, { "radius", "border", "edge", "fill", "fill2", "dir" },
            [](StatementArgs& a, Context& c) {
                FrameStyle s;
                s.radius = a.NumberOption("radius", 0);
                s.border = a.NumberOption("border", 0);
                s.edge = a.ColourOption("edge", Rgba { 1, 1, 1, 1 });
                // The fill has alpha 0 unless given. fill2 falls back on fill, so fill has to be
                // read first; naming fill alone gives an even colour.
                s.fill = a.ColourOption("fill", Rgba {});
                s.fill2 = a.ColourOption("fill2", s.fill);
                s.horizontal = Horizontal(a);
                PaintFrame(c.canvas, a.Number(0), a.Number(1), a.Number(2), a.Number(3), s);
            } },
        { "circle", 4, {},
            [](StatementArgs& a, Context& c) {
                PaintCircle(c.canvas, { a.Number(0), a.Number(1) }, a.Number(2), a.Colour(3));
            } },
        { "ring", 5, {},
            [](StatementArgs& a, Context& c) {
                PaintRing(c.canvas, { a.Number(0), a.Number(1) }, a.Number(2), a.Number(3), a.Colour(4));
            } },
        { "glow", 4, { "ry", "falloff" },
            [](StatementArgs& a, Context& c) {
                // ry falls back on r, which makes the glow round.
                const float r = a.Number(2);
                PaintGlow(c.canvas, { a.Number(0), a.Number(1) }, r, a.NumberOption("ry", r), a.Colour(3),
                    a.NumberOption("falloff", 2));
            } },
        { "line", 6, {},
            [](StatementArgs& a, Context& c) {
                PaintLine(c.canvas, { a.Number(0), a.Number(1) }, { a.Number(2), a.Number(3) }, a.Number(4),
                    a.Colour(5));
            } },
        { "triangle", 7, {},
            [](StatementArgs& a, Context& c) {
                PaintTriangle(c.canvas, { a.Number(0), a.Number(1) }, { a.Number(2), a.Number(3) },
                    { a.Number(4), a.Number(5) }, a.Colour(6));
            } },
        { "stars", 9, {},
            [](StatementArgs& a, Context& c) {
                const int seed = a.Integer(0), count = a.Integer(1);
                // A count of 0 passes; one above 100000 is refused before any star is drawn.
                if (count < 0 || count > 100000)
                    a.Fail("star count " + std::to_string(count) + " is out of range");
                else
                    PaintStars(c.canvas, static_cast<uint32_t>(seed), count, a.Number(2), a.Number(3),
                        a.Number(4), a.Number(5), a.Number(6), a.Number(7), a.Colour(8));
            } },
        { "polygon", { 4, true }, kOutlineOptions,
            [](StatementArgs& a, Context& c) {
                // Argument 0 is the colour and the points start at 1, so the 4 in this entry
                // stands for a colour and three corners.
                PaintPolygon(c.canvas, Corners(ReadPoints(a, 1)), ReadOutline(a, a.Colour(0)));
            } },
        { "blob", { 4, true }, kOutlineOptions,
            [](StatementArgs& a, Context& c) {
                PaintPolygon(c.canvas, SmoothClosed(ReadPoints(a, 1)), ReadOutline(a, a.Colour(0)));
            } },
        { "ellipse", 5, WithOptions(kOutlineOptions, { "angle" }),
            [](StatementArgs& a, Context& c) {
                const float rx = a.Number(2), ry = a.Number(3);
                if (rx <= 0 || ry <= 0)
                    a.Fail("both radii must be above 0");
                else
                    PaintPolygon(c.canvas,
                        EllipseOutline({ a.Number(0), a.Number(1) }, rx, ry, a.NumberOption("angle", 0)),
                        ReadOutline(a, a.Colour(4)));
            } },
        { "curve", { 4, true }, { "width2", "smooth" },
            [](StatementArgs& a, Context& c) {
                // The arguments are width, colour, then points from 2 on, so 4 of them make two
                // points. width2 equals width unless given, so the width changes along the stroke
                // only on request.
                const float width = a.Number(0);
                const float width2 = a.NumberOption("width2", width);
                const std::vector<PathPoint> points = ReadPoints(a, 2);
                const bool smooth = a.ChoiceOption("smooth", { "1", "0" }) == "1";
                if (width < 0 || width2 < 0)
                    a.Fail("widths must not be negative");
                else
                    PaintStroke(
                        c.canvas, smooth ? SmoothOpen(points) : Corners(points), width, width2, a.Colour(1));
            } },
        { "fade", 6, { "dir" }, PaintFadeStatement },
        { "text", 5, kTextOptions, PaintTextStatement },
        { "digits", 4, WithOptions(kTextOptions, { "height" }), PaintDigitsStatement },
    };
    return verbs;
}

// Returns null for a name the table lacks; PaintDescription turns that into an error with the line
// number.
const Verb* FindVerb(const std::string& name)
{
    for (const Verb& v : Verbs()) {
        if (name == v.name)
            return &v;
    }
    return nullptr;
}

// The size statement is read outside the table because there is no canvas yet to build a Context
// from. width and height are set before they are checked, so they count only when the result is
// true.
bool ReadSize(const std::vector<Statement>& statements, int* width, int* height, std::string* error)
{
    if (statements.empty() || statements[0].verb != "size") {
        *error = "the description must start with \"size WIDTH HEIGHT\"";
        return false;
    }
    StatementArgs a(statements[0], 2, {});
    *width = a.Integer(0);
    *height = a.Integer(1);
    // Has to be settled before the Canvas is made, since its constructor allocates width times
    // height texels straight away.
    if (*width < 1 || *height < 1 || *width > kMaxImageSide || *height > kMaxImageSide)
        a.Fail("each side must be 1 to " + std::to_string(kMaxImageSide) + " pixels");
    return a.Finish(error);
}

} // namespace

bool PaintDescription(
    const std::vector<Statement>& statements, std::unique_ptr<Canvas>* out, std::string* error)
{
    int width = 0, height = 0;
    if (!ReadSize(statements, &width, &height, error))
        return false;
    auto canvas = std::make_unique<Canvas>(width, height);
    // Made once and shared by the text and digits statements of the picture.
    TextPainter text;
    Context context { *canvas, text };
    for (size_t i = 1; i < statements.size(); ++i) {
        const Statement& s = statements[i];
        const Verb* verb = FindVerb(s.verb);
        if (!verb) {
            *error = "line " + std::to_string(s.line) + ": unknown statement \"" + s.verb + "\"";
            return false;
        }
        StatementArgs args(s, verb->argCount, verb->options);
        std::string problem;
        // The handler runs only if the statement passes a first Finish. problem is not used
        // further, because the second Finish reports that failure as well as those the handler
        // adds with Fail.
        if (args.Finish(&problem))
            verb->paint(args, context);
        if (!args.Finish(error))
            return false;
    }
    *out = std::move(canvas);
    return true;
}

} // namespace imagegen
