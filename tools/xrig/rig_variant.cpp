/*
 * Turns a rig into one variant of itself, in place. The entry point recolours materials and swaps
 * picture sources, then hands over to a helper that sets which parts show, grows shapes and drops
 * the hidden ones, and last scales what is left. Names are looked up as each step reaches them, so
 * a false return can leave earlier changes in the rig.
 */
#include "rig_variant.h"

#include <algorithm>

namespace xrig {

namespace {

dx::Vec3 Scaled(const dx::Vec3& v, const dx::Vec3& s)
{
    return { v.x * s.x, v.y * s.y, v.z * s.z };
}

// Grows a shape by f about the joint of its bone.
void Grow(const Rig& rig, float f, RigShape* s)
{
    const dx::Vec3 pivot = rig.bones[s->bone].offset;
    s->a = pivot + (s->a - pivot) * f;
    const bool ends = s->kind == ShapeKind::Capsule || s->kind == ShapeKind::Cone;
    // For a capsule or cone b is a second point and moves about the joint like a; for other kinds
    // it is multiplied as a size, without the pivot.
    s->b = ends ? pivot + (s->b - pivot) * f : s->b * f;
    s->radius *= f;
    s->radius2 *= f;
}

// Scales the whole figure about its origin: bones, shapes and the moves of keys.
void Scale(const dx::Vec3& k, Rig* rig)
{
    // A radius takes the mean of the x and z factors and ignores y: a scale of 1, 2, 3 doubles it.
    const float across = (k.x + k.z) * 0.5f; // for radii about any axis
    for (RigBone& b : rig->bones)
        b.offset = Scaled(b.offset, k);
    for (RigShape& s : rig->shapes) {
        s.a = Scaled(s.a, k);
        s.b = Scaled(s.b, k);
        s.radius *= across;
        s.radius2 *= across;
    }
    for (RigMotion& m : rig->motions)
        for (RigKey& key : m.keys)
            key.move = Scaled(key.move, k);
}

bool ShowParts(const RigVariant& v, Rig* rig, std::string* error)
{
    // The `without` list runs second, so a part named in both lists ends up hidden.
    for (const auto* list : { &v.with, &v.without })
        for (const std::string& name : *list) {
            int p = FindPart(*rig, name);
            if (p < 0) {
                *error = "the rig has no part \"" + name + "\"";
                return false;
            }
            rig->parts[p].shown = list == &v.with;
        }
    for (const auto& [name, factor] : v.grows) {
        // A part's name wins over a bone's; the bone is looked up only when no part matches.
        const int p = FindPart(*rig, name), bone = p < 0 ? FindBone(*rig, name) : -1;
        if (p < 0 && bone < 0) {
            *error = "the rig has no part or bone \"" + name + "\" to grow";
            return false;
        }
        // Entries that reach the same shape multiply: factors 2 and 1.5 make it three times as
        // large.
        for (RigShape& s : rig->shapes)
            if (p >= 0 ? s.part == p : s.bone == bone)
                Grow(*rig, factor, &s);
    }
    // Shapes with a negative part belong to none and stay.
    std::erase_if(rig->shapes, [&](const RigShape& s) { return s.part >= 0 && !rig->parts[s.part].shown; });
    return true;
}

} // namespace

bool ApplyVariant(const RigVariant& v, Rig* rig, std::string* error)
{
    if (rig->stage) {
        *error = "a stage has no variants";
        return false;
    }
    for (const RigVariant::Colour& c : v.colours) {
        int m = FindMaterial(*rig, c.material);
        if (m < 0) {
            *error = "the rig has no material \"" + c.material + "\"";
            return false;
        }
        std::copy(c.rgba, c.rgba + 4, rig->materials[m].rgba);
    }
    for (const RigImage& image : v.images) {
        auto it = std::find_if(
            rig->images.begin(), rig->images.end(), [&](const RigImage& i) { return i.file == image.file; });
        if (it == rig->images.end()) {
            *error = "the rig has no picture for \"" + image.file + "\"";
            return false;
        }
        it->source = image.source;
    }
    if (!ShowParts(v, rig, error))
        return false;
    Scale(v.scale, rig);
    return true;
}

} // namespace xrig
