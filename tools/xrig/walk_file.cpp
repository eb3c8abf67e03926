/*
 * Lists a stage's start, spots and floor samples as text lines, then spreads each walk area into a
 * grid of further samples.
 */
#include "walk_file.h"

#include <cstdio>

namespace xrig {

namespace {

std::string Line(const char* what, const dx::Vec3& p)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %.2f %.2f %.2f\n", what, p.x, p.y, p.z);
    return buf;
}

} // namespace

std::string WalkFileText(const Rig& stage, const std::string& member)
{
    std::string text
        = "# The floor of " + member + ": start, spots for characters and floor samples, x y z.\n";
    text += Line("start", stage.start);
    for (const dx::Vec3& p : stage.spots)
        text += Line("spot", p);
    for (const dx::Vec3& p : stage.samples)
        text += Line("sample", p);
    for (const WalkArea& w : stage.walks)
        for (float x = w.x0; x <= w.x1 + 0.01f; x += w.step)
            for (float z = w.z0; z <= w.z1 + 0.01f; z += w.step)
                text += Line("sample", { x, w.height, z });
    return text;
}

} // namespace xrig
