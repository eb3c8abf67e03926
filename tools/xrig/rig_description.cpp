/*
 * Turns the text of a rig description into a Rig, line by line. ParseRig hands each line to
 * ParseLine, which picks a reader by the first word; a word it does not know is tried as a shape
 * keyword. Readers of materials, bones, shapes, keys and walk areas fill a local record and append
 * it only once it has passed their checks. Names are looked up in what has been read so far, so a
 * bone, material or motion must stand before the lines that use it, and "stage" before bones and
 * shapes.
 */
#include "rig_description.h"

#include "line_reader.h"

namespace xrig {

namespace {

// What a shape line must hold. Its words run: keyword, bone word if `bound`, material, `numbers`
// floats, options. So a box has its material at word 2, its numbers at 3 to 8 and options from 9;
// a room, which has no bone word, has each of these one place earlier.
struct ShapeSyntax {
    const char* keyword;
    ShapeKind kind;
    bool bound; // the second word names the bone ("-" on stages)
    bool figures, stages; // where the shape may stand
    size_t numbers; // after the material
};

// `numbers` may not exceed 9, the size of the array ParseShapeNumbers reads into, and must cover
// every element that method uses for the kind. Terrain has no row, so a description cannot ask for
// it.
const ShapeSyntax kShapes[] = {
    { "box", ShapeKind::Box, true, true, true, 6 },
    { "capsule", ShapeKind::Capsule, true, true, false, 7 },
    { "sphere", ShapeKind::Sphere, true, true, true, 6 },
    { "cone", ShapeKind::Cone, true, true, true, 8 },
    { "cylinder", ShapeKind::Cylinder, false, false, true, 5 },
    { "room", ShapeKind::Room, false, false, true, 6 },
    { "floor", ShapeKind::Floor, false, false, true, 6 },
    { "ramp", ShapeKind::Ramp, false, false, true, 6 },
    { "stairs", ShapeKind::Stairs, false, false, true, 7 },
    { "roof", ShapeKind::Roof, false, false, true, 6 },
    { "disc", ShapeKind::Disc, false, false, true, 4 },
    { "panel", ShapeKind::Panel, false, false, true, 9 },
};

// Takes four words from `at` on. It does not move the caller's index, so callers step over the
// four words themselves.
bool ParseUv(const LineReader& l, size_t at, UvRect* uv, std::string* error)
{
    return l.Float(at, &uv->u0, error) && l.Float(at + 1, &uv->v0, error) && l.Float(at + 2, &uv->u1, error)
        && l.Float(at + 3, &uv->v1, error);
}

// Words 2 to 5 are the colour; options follow from word 6 in any order, a repeated one overwriting
// the earlier. Names must be unique because FindMaterial returns the first match, which would
// leave a second material of that name out of reach.
bool ParseMaterial(const LineReader& l, Rig* rig, std::string* error)
{
    RigMaterial m;
    if (!l.Has(1))
        return l.Fail("material without a name", error);
    m.name = l.Word(1);
    if (FindMaterial(*rig, m.name) >= 0)
        return l.Fail("material \"" + m.name + "\" given twice", error);
    for (int c = 0; c < 4; ++c)
        if (!l.Float(2 + c, &m.rgba[c], error))
            return false;
    for (size_t i = 6; i < l.Count(); ++i) {
        // A "texture" with no word after it fails this test and ends up at the unknown option
        // error below.
        if (l.Word(i) == "texture" && l.Has(i + 1)) {
            m.texture = l.Word(++i);
        } else if (l.Word(i) == "tile") {
            // The index steps onto the value here, and the loop's own increment then moves on to
            // the next option.
            if (!l.Float(++i, &m.tile, error))
                return false;
            // Stage texture coordinates are world positions divided by the tile, so 0 must not get
            // through.
            if (m.tile <= 0)
                return l.Fail("a texture tile must be above 0", error);
        } else if (l.Word(i) == "region") {
            if (!ParseUv(l, i + 1, &m.region, error))
                return false;
            i += 4;
        } else if (l.Word(i) == "emissive") {
            for (int c = 0; c < 3; ++c)
                if (!l.Float(i + 1 + c, &m.emissive[c], error))
                    return false;
            // Lets a given emissive of 0 0 0 be told from the default, which has the same numbers.
            m.explicitEmissive = true;
            i += 3;
        } else {
            return l.Fail("unknown material option \"" + l.Word(i) + "\"", error);
        }
    }
    rig->materials.push_back(m);
    return true;
}

bool ParseBone(const LineReader& l, Rig* rig, std::string* error)
{
    if (!l.Has(2))
        return l.Fail("bone needs a name and a parent", error);
    RigBone b;
    b.name = l.Word(1);
    if (FindBone(*rig, b.name) >= 0)
        return l.Fail("bone \"" + b.name + "\" given twice", error);
    // "-" leaves the parent at -1, a root. Any other parent is looked up before this bone is
    // appended, so a parent's index is smaller than its children's and a cycle cannot be written.
    if (l.Word(2) != "-" && (b.parent = FindBone(*rig, l.Word(2))) < 0)
        return l.Fail("unknown parent \"" + l.Word(2) + "\"", error);
    if (!l.Vec(3, &b.offset, error) || !l.Exactly(6, error))
        return false;
    rig->bones.push_back(b);
    return true;
}

// Needs s->kind to be set already, for the check on blending. On a stage both bones stay at -1.
bool ParseShapeBones(const LineReader& l, const Rig& rig, RigShape* s, std::string* error)
{
    const std::string& w = l.Word(1);
    if (rig.stage)
        return w == "-" || l.Fail("a stage has no bones", error);
    // "arm+hand" gives plus = 3, so the names are "arm" and "hand". Without a plus sign, substr(0,
    // npos) is the whole word and bone2 keeps its -1.
    size_t plus = w.find('+');
    s->bone = FindBone(rig, w.substr(0, plus));
    if (plus != std::string::npos)
        s->bone2 = FindBone(rig, w.substr(plus + 1));
    if (s->bone < 0 || (plus != std::string::npos && s->bone2 < 0))
        return l.Fail("unknown bone in \"" + w + "\"", error);
    if (s->bone2 >= 0 && s->kind != ShapeKind::Capsule && s->kind != ShapeKind::Cone)
        return l.Fail("only capsules and cones blend between two bones", error);
    return true;
}

// Finds a part or adds it as shown. Shapes and "optional" lines both come through here, so either
// may name the part first: a shape that comes later finds the entry and leaves its shown flag
// alone.
int PartIndex(Rig* rig, const std::string& name)
{
    int p = FindPart(*rig, name);
    if (p >= 0)
        return p;
    rig->parts.push_back({ name, true });
    return static_cast<int>(rig->parts.size() - 1);
}

// Reads options from word `at` to the end of the line. Each branch moves the index past its own
// values, so the loop sees option names only. This runs after ParseShapeNumbers, so a "sides"
// given here replaces the default set there.
bool ParseShapeOptions(const LineReader& l, size_t at, Rig* rig, RigShape* s, std::string* error)
{
    for (size_t i = at; i < l.Count(); ++i) {
        const std::string& w = l.Word(i);
        if (w == "uv" || w == "front") {
            if (rig->stage)
                return l.Fail("stage textures follow the world, not \"" + w + "\"", error);
            if (!ParseUv(l, i + 1, w == "uv" ? &s->uv : &s->front, error))
                return false;
            // Once set it stays set, whatever options follow.
            s->hasFront = s->hasFront || w == "front";
            i += 4;
        } else if (w == "turn") {
            if (!l.Vec(i + 1, &s->turn, error))
                return false;
            i += 3;
        } else if (w == "sides") {
            if (!l.Int(++i, &s->sides, error))
                return false;
            // The geometry builders divide a full turn by this number and size their rings with
            // it; below 3 there would be no face to make.
            if (s->sides < 3 || s->sides > 64)
                return l.Fail("sides must be 3 to 64", error);
        } else if (w == "part" && l.Has(i + 1)) {
            s->part = PartIndex(rig, l.Word(++i));
        } else if (w == "inward") {
            s->inward = true;
        } else if (w == "alongx") {
            s->alongX = true;
        } else {
            return l.Fail("unknown shape option \"" + w + "\"", error);
        }
    }
    return true;
}

// A rectangle in a plane of two axes (the third coordinate the same at both corners),
// facing along the given direction.
bool ParsePanel(const LineReader& l, const float* f, RigShape* s, std::string* error)
{
    const dx::Vec3 a { f[0], f[1], f[2] }, b { f[3], f[4], f[5] };
    s->a = { f[6], f[7], f[8] };
    // The two missing corners take one coordinate from a and one from b, which walks round the
    // edge of the rectangle. With a = (0, 0, 5) and b = (4, 3, 5) the z test holds and the corners
    // are (0, 0, 5), (4, 0, 5), (4, 3, 5), (0, 3, 5). The turning order does not matter, as
    // MeshWriter::Face sorts it out.
    if (a.x == b.x)
        s->points = { a, { a.x, b.y, a.z }, b, { a.x, a.y, b.z } };
    else if (a.y == b.y)
        s->points = { a, { b.x, a.y, a.z }, b, { a.x, a.y, b.z } };
    else if (a.z == b.z)
        s->points = { a, { b.x, a.y, a.z }, b, { a.x, b.y, a.z } };
    else
        return l.Fail("a panel lies in a plane: one coordinate is the same at both corners", error);
    // The direction becomes the panel's normal, and a zero vector could not be normalized.
    return dx::Vec3Length(s->a) > 0 || l.Fail("a panel faces some way", error);
}

// The numbers of a shape after its material, by kind.
bool ParseShapeNumbers(
    const LineReader& l, size_t at, const ShapeSyntax& syntax, RigShape* s, std::string* error)
{
    // Only the first syntax.numbers elements are read; the rest stay 0, so the assignments to a
    // and b below are harmless for kinds with fewer numbers.
    float f[9] = {};
    for (size_t i = 0; i < syntax.numbers; ++i)
        if (!l.Float(at + i, &f[i], error))
            return false;
    s->a = { f[0], f[1], f[2] };
    s->b = { f[3], f[4], f[5] };
    switch (s->kind) {
    case ShapeKind::Capsule:
        s->radius = f[6];
        break;
    case ShapeKind::Cone:
        s->radius = f[6];
        s->radius2 = f[7];
        break;
    case ShapeKind::Cylinder:
        // A cylinder's five numbers are the centre of its base, then radius and height, so f[3]
        // and f[4] land in b.x and b.y.
        s->b = { f[3], f[4], 0 };
        s->sides = 12;
        break;
    case ShapeKind::Disc:
        s->b = { f[3], 0, 0 };
        s->sides = 16;
        break;
    case ShapeKind::Panel:
        return ParsePanel(l, f, s, error);
    case ShapeKind::Stairs:
        s->sides = static_cast<int>(f[6]);
        // The cast drops any fraction, so comparing back finds it: 7.5 becomes 7, which is not
        // 7.5. At least one step is needed because the builder divides by the count.
        if (s->sides < 1 || static_cast<float>(s->sides) != f[6])
            return l.Fail("stairs need a whole number of steps", error);
        break;
    default:
        break;
    }
    if (s->kind == ShapeKind::Sphere)
        s->sides = 8;
    return true;
}

// The record is appended at the very end, so a line that fails adds no shape. The order inside
// matters: kind before bones, material before its region is copied, numbers before options.
bool ParseShape(const LineReader& l, Rig* rig, std::string* error)
{
    const ShapeSyntax* syntax = nullptr;
    for (const ShapeSyntax& k : kShapes)
        if (l.Keyword() == k.keyword)
            syntax = &k;
    if (!syntax)
        return l.Fail("unknown keyword \"" + l.Keyword() + "\"", error);
    if (rig->stage ? !syntax->stages : !syntax->figures)
        return l.Fail("\"" + l.Keyword() + "\" belongs to " + (rig->stage ? "figures" : "stages"), error);
    RigShape s;
    s.kind = syntax->kind;
    const size_t at = syntax->bound ? 2 : 1;
    if (!l.Has(at))
        return l.Fail("shape without a material", error);
    if (syntax->bound && !ParseShapeBones(l, *rig, &s, error))
        return false;
    if ((s.material = FindMaterial(*rig, l.Word(at))) < 0)
        return l.Fail("unknown material \"" + l.Word(at) + "\"", error);
    // The material's region is only the starting value; a "uv" option read below replaces it.
    s.uv = rig->materials[s.material].region;
    if (!ParseShapeNumbers(l, at + 1, *syntax, &s, error)
        || !ParseShapeOptions(l, at + 1 + syntax->numbers, rig, &s, error))
        return false;
    rig->shapes.push_back(s);
    return true;
}

bool ParseMotion(const LineReader& l, Rig* rig, std::string* error)
{
    if (rig->stage)
        return l.Fail("a stage has no motions", error);
    if (!l.Exactly(3, error))
        return false;
    // Motions are numbered from 0 without gaps, so the number in the text equals the index in the
    // vector. The words are compared as text, so "02" does not pass for 2.
    if (l.Word(1) != std::to_string(rig->motions.size()))
        return l.Fail(
            "motion " + l.Word(1) + " out of order (expected " + std::to_string(rig->motions.size()) + ")",
            error);
    rig->motions.push_back({ l.Word(2), {} });
    return true;
}

// A key belongs to the motion given last. Its words are bone, seconds and three angles, with three
// more for a move if wanted. Keys are kept in the order of the text and are not sorted by time.
bool ParseKey(const LineReader& l, Rig* rig, std::string* error)
{
    if (rig->motions.empty())
        return l.Fail("key before any motion", error);
    RigKey k;
    if (!l.Has(1) || (k.bone = FindBone(*rig, l.Word(1))) < 0)
        return l.Fail("key for an unknown bone", error);
    if (!l.Float(2, &k.seconds, error) || !l.Vec(3, &k.degrees, error))
        return false;
    if (l.Count() > 6 && (!l.Vec(6, &k.move, error) || !l.Exactly(9, error)))
        return false;
    if (k.seconds < 0)
        return l.Fail("negative key time", error);
    rig->motions.back().keys.push_back(k);
    return true;
}

// Five numbers, then optionally "step" and its value; without them the step stays at 20.
bool ParseWalk(const LineReader& l, Rig* rig, std::string* error)
{
    WalkArea w;
    if (!l.Float(1, &w.x0, error) || !l.Float(2, &w.z0, error) || !l.Float(3, &w.x1, error)
        || !l.Float(4, &w.z1, error) || !l.Float(5, &w.height, error))
        return false;
    // A wrong word at 6 leaves the error empty and gets the message here, while a bad number has
    // already written its own. This relies on ParseRig clearing the error at the start.
    if (l.Count() > 6 && (l.Word(6) != "step" || !l.Float(7, &w.step, error) || !l.Exactly(8, error)))
        return error->empty() ? l.Fail("expected \"step S\"", error) : false;
    if (w.step < 1)
        return l.Fail("a walk step must be 1 or more", error);
    rig->walks.push_back(w);
    return true;
}

// Handles "walk", "start" and "spot". A second "start" replaces the first, while spots add up in
// the order given.
bool ParseStageLine(const LineReader& l, Rig* rig, std::string* error)
{
    if (!rig->stage)
        return l.Fail("\"" + l.Keyword() + "\" belongs to stages", error);
    if (l.Keyword() == "walk")
        return ParseWalk(l, rig, error);
    dx::Vec3 p;
    if (!l.Vec(1, &p, error) || !l.Exactly(4, error))
        return false;
    if (l.Keyword() == "start")
        rig->start = p;
    else
        rig->spots.push_back(p);
    return true;
}

bool ParseLine(const LineReader& l, Rig* rig, std::string* error)
{
    const std::string& k = l.Keyword();
    if (k == "stage") {
        // Bones and shapes are read by different rules on a stage, so the flag cannot change after
        // the first of them.
        if (!rig->bones.empty() || !rig->shapes.empty())
            return l.Fail("\"stage\" must come before bones and shapes", error);
        rig->stage = true;
        return true;
    }
    if (k == "ticks") {
        float t = 0;
        if (!l.Float(1, &t, error) || !l.Exactly(2, error))
            return false;
        if (t < 1)
            return l.Fail("ticks must be positive", error);
        // The cast drops a fraction, 4800.9 giving 4800; the check above keeps the result from
        // becoming 0.
        rig->ticksPerSecond = static_cast<unsigned>(t);
        return true;
    }
    if (k == "ambient")
        return l.Float(1, &rig->ambient, error) && l.Exactly(2, error);
    if (k == "material")
        return ParseMaterial(l, rig, error);
    if (k == "bone" || k == "joint")
        return !rig->stage ? ParseBone(l, rig, error) : l.Fail("a stage has no bones", error);
    if (k == "optional") {
        if (!l.Exactly(2, error))
            return false;
        // Adds the part if no shape has named it yet, so the line may stand before or after the
        // part's shapes.
        rig->parts[PartIndex(rig, l.Word(1))].shown = false;
        return true;
    }
    if (k == "image") {
        if (!l.Exactly(3, error))
            return false;
        rig->images.push_back({ l.Word(1), l.Word(2) });
        return true;
    }
    if (k == "motion")
        return ParseMotion(l, rig, error);
    if (k == "key")
        return ParseKey(l, rig, error);
    if (k == "walk" || k == "start" || k == "spot")
        return ParseStageLine(l, rig, error);
    // Any word not handled above comes here, and ParseShape reports it if it is no shape either.
    return ParseShape(l, rig, error);
}

} // namespace

// Returns the index of the first bone of that name, or -1. ParseBone uses the same -1 to mean no
// parent, so callers must tell a failed search from a root themselves.
int FindBone(const Rig& rig, const std::string& name)
{
    for (size_t i = 0; i < rig.bones.size(); ++i)
        if (rig.bones[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int FindMaterial(const Rig& rig, const std::string& name)
{
    for (size_t i = 0; i < rig.materials.size(); ++i)
        if (rig.materials[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int FindPart(const Rig& rig, const std::string& name)
{
    for (size_t i = 0; i < rig.parts.size(); ++i)
        if (rig.parts[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Clears the error but not the rig: lines add to whatever it holds, so pass a fresh Rig. After a
// failure it may keep what earlier lines added.
bool ParseRig(const std::string& text, Rig* rig, std::string* error)
{
    error->clear();
    int lastLine = 0;
    if (!ForEachLine(
            text,
            [&](const LineReader& l) {
                // Gives a reason to a failure that came back without one, so the caller does not
                // get false with an empty error.
                return ParseLine(l, rig, error) || (error->empty() ? l.Fail("bad line", error) : false);
            },
            &lastLine))
        return false;
    // An empty line carrying the last line's number, so that faults of the whole text are reported
    // in the same form as those of a single line.
    const LineReader end("", lastLine);
    if (rig->materials.empty())
        return end.Fail("no material", error);
    if (!rig->stage && rig->bones.empty())
        return end.Fail("no bone", error);
    return true;
}

} // namespace xrig
