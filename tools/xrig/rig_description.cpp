#include "rig_description.h"

#include <charconv>
#include <sstream>

namespace xrig {

namespace {

class LineReader {
public:
    LineReader(const std::string& line, int number)
        : number_(number)
    {
        std::istringstream in(line);
        for (std::string w; in >> w;)
            words_.push_back(w);
    }

    bool Empty() const { return words_.empty(); }
    const std::string& Keyword() const { return words_[0]; }
    size_t Count() const { return words_.size(); }
    bool Has(size_t i) const { return i < words_.size(); }
    const std::string& Word(size_t i) const { return words_[i]; }

    bool Float(size_t i, float* out, std::string* error) const
    {
        if (!Has(i))
            return Fail("missing number", error);
        const std::string& w = words_[i];
        auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), *out);
        return (ec == std::errc() && ptr == w.data() + w.size()) || Fail("bad number \"" + w + "\"", error);
    }

    bool Vec(size_t i, dx::Vec3* v, std::string* error) const
    {
        return Float(i, &v->x, error) && Float(i + 1, &v->y, error) && Float(i + 2, &v->z, error);
    }

    bool Fail(const std::string& reason, std::string* error) const
    {
        *error = "line " + std::to_string(number_) + ": " + reason;
        return false;
    }

private:
    int number_;
    std::vector<std::string> words_;
};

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

bool ParseMaterial(const LineReader& l, Rig* rig, std::string* error)
{
    RigMaterial m;
    if (!l.Has(1))
        return l.Fail("material without a name", error);
    m.name = l.Word(1);
    for (int c = 0; c < 4; ++c)
        if (!l.Float(2 + c, &m.rgba[c], error))
            return false;
    for (size_t i = 6; i < l.Count(); ++i) {
        if (l.Word(i) == "texture" && l.Has(i + 1)) {
            m.texture = l.Word(++i);
        } else if (l.Word(i) == "emissive") {
            for (int c = 0; c < 3; ++c)
                if (!l.Float(i + 1 + c, &m.emissive[c], error))
                    return false;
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
    if (l.Word(2) != "-" && (b.parent = FindBone(*rig, l.Word(2))) < 0)
        return l.Fail("unknown parent \"" + l.Word(2) + "\"", error);
    if (!l.Vec(3, &b.offset, error))
        return false;
    rig->bones.push_back(b);
    return true;
}

bool ParseShapeBones(const LineReader& l, const Rig& rig, RigShape* s, std::string* error)
{
    if (rig.stage)
        return true;
    const std::string& w = l.Word(1);
    size_t plus = w.find('+');
    s->bone = FindBone(rig, w.substr(0, plus));
    if (plus != std::string::npos)
        s->bone2 = FindBone(rig, w.substr(plus + 1));
    if (s->bone < 0 || (plus != std::string::npos && s->bone2 < 0))
        return l.Fail("unknown bone in \"" + w + "\"", error);
    return true;
}

bool ParseShape(const LineReader& l, Rig* rig, std::string* error)
{
    static const struct {
        const char* keyword;
        ShapeKind kind;
        bool bound;
    } kShapes[] = { { "box", ShapeKind::Box, true }, { "capsule", ShapeKind::Capsule, true },
        { "room", ShapeKind::Room, false }, { "ramp", ShapeKind::Ramp, false },
        { "floor", ShapeKind::Floor, false } };
    RigShape s;
    bool bound = false;
    bool known = false;
    for (const auto& k : kShapes)
        if (l.Keyword() == k.keyword) {
            s.kind = k.kind;
            bound = k.bound;
            known = true;
        }
    if (!known)
        return l.Fail("unknown keyword \"" + l.Keyword() + "\"", error);
    if (bound && rig->stage && l.Has(1) && l.Word(1) != "-")
        return l.Fail("a stage has no bones", error);
    if (!bound && !rig->stage)
        return l.Fail("\"" + l.Keyword() + "\" belongs to stages", error);
    size_t at = bound ? 2 : 1;
    if (!l.Has(at))
        return l.Fail("shape without a material", error);
    if (bound && !ParseShapeBones(l, *rig, &s, error))
        return false;
    if ((s.material = FindMaterial(*rig, l.Word(at))) < 0)
        return l.Fail("unknown material \"" + l.Word(at) + "\"", error);
    if (!l.Vec(at + 1, &s.a, error) || !l.Vec(at + 4, &s.b, error))
        return false;
    if (s.kind == ShapeKind::Capsule && !l.Float(at + 7, &s.radius, error))
        return false;
    rig->shapes.push_back(s);
    return true;
}

bool ParseMotion(const LineReader& l, Rig* rig, std::string* error)
{
    if (!l.Has(2))
        return l.Fail("motion needs an index and a name", error);
    if (l.Word(1) != std::to_string(rig->motions.size()))
        return l.Fail(
            "motion " + l.Word(1) + " out of order (expected " + std::to_string(rig->motions.size()) + ")",
            error);
    rig->motions.push_back({ l.Word(2), {} });
    return true;
}

bool ParseKey(const LineReader& l, Rig* rig, std::string* error)
{
    if (rig->motions.empty())
        return l.Fail("key before any motion", error);
    RigKey k;
    if (!l.Has(1) || (k.bone = FindBone(*rig, l.Word(1))) < 0)
        return l.Fail("key for an unknown bone", error);
    if (!l.Float(2, &k.seconds, error) || !l.Vec(3, &k.degrees, error))
        return false;
    if (l.Has(6) && !l.Vec(6, &k.move, error))
        return false;
    if (k.seconds < 0)
        return l.Fail("negative key time", error);
    rig->motions.back().keys.push_back(k);
    return true;
}

} // namespace

bool ParseRig(const std::string& text, Rig* rig, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    error->clear();
    while (std::getline(in, line)) {
        ++number;
        line = line.substr(0, line.find('#'));
        LineReader l(line, number);
        if (l.Empty())
            continue;
        const std::string& k = l.Keyword();
        bool ok = true;
        if (k == "stage") {
            rig->stage = true;
        } else if (k == "ticks") {
            float t = 0;
            ok = l.Float(1, &t, error) && (t >= 1 || l.Fail("ticks must be positive", error));
            rig->ticksPerSecond = static_cast<unsigned>(t);
        } else if (k == "material") {
            ok = ParseMaterial(l, rig, error);
        } else if (k == "bone" || k == "joint") {
            ok = !rig->stage ? ParseBone(l, rig, error) : l.Fail("a stage has no bones", error);
        } else if (k == "motion") {
            ok = ParseMotion(l, rig, error);
        } else if (k == "key") {
            ok = ParseKey(l, rig, error);
        } else {
            ok = ParseShape(l, rig, error);
        }
        if (!ok)
            return error->empty() ? l.Fail("bad line", error) : false;
    }
    if (rig->materials.empty())
        return LineReader("", number).Fail("no material", error);
    if (!rig->stage && rig->bones.empty())
        return LineReader("", number).Fail("no bone", error);
    return true;
}

} // namespace xrig
