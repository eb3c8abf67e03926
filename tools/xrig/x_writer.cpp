/*
 * Writes a rig and its mesh as a DirectX .x text file. WriteX puts the header first, then a root
 * frame holding the mesh, then one animation set per motion. A figure also gets skin weights and
 * nested bone frames, whose names the weights and animations refer to. A stage goes without these
 * and uses shorter numbers and shared face normals to keep the file small.
 */
#include "x_writer.h"

#include "platform/d3dx/animation_quaternion.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace xrig {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

// Six significant digits. The comparison also catches negative zero, which would otherwise print
// as "-0".
std::string Num(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v == 0.0f ? 0.0f : v);
    return buf;
}

// A number with at most `decimals` decimals and no trailing zeros: stages are large, and
// their coordinates need no more.
std::string Short(float v, int decimals)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    std::string s = buf;
    // Zeros are stripped only behind a decimal point, or "100" would shrink to "1". So "12.50"
    // becomes "12.5", "3.00" becomes "3", and "-0.00" ends as "-0", which the return turns into
    // "0".
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// Sixteen numbers row by row; the closing ";;" ends both the array and the matrix.
std::string MatrixText(const dx::Matrix& m)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            s += Num(m.m[i][j]) + (i == 3 && j == 3 ? ";;" : ",");
    return s;
}

// Bone offsets are measured from the rig's origin, not from the parent.
dx::Vec3 BonePosition(const Rig& rig, int bone)
{
    return rig.bones[bone].offset;
}

// Frames nest in the file, so each needs its offset from its parent: a parent at height 10 and a
// child at 16 give 6. Roots keep their own offset.
dx::Vec3 LocalOffset(const Rig& rig, int bone)
{
    const RigBone& b = rig.bones[bone];
    return b.parent < 0 ? b.offset : b.offset - BonePosition(rig, b.parent);
}

// Influences of a vertex as (bone, weight), weights above zero only.
std::vector<std::pair<int, float>> Influences(const RigVertex& v)
{
    // A blend of 0.3 gives bone a weight of 0.7 and bone2 a weight of 0.3.
    std::vector<std::pair<int, float>> in;
    if (1.0f - v.blend > 0.0f)
        in.push_back({ v.bone, 1.0f - v.blend });
    if (v.bone2 >= 0 && v.blend > 0.0f)
        in.push_back({ v.bone2, v.blend });
    return in;
}

// Items separated by commas, eight a line.
void WriteList(std::string* out, size_t count, const std::function<std::string(size_t)>& item)
{
    // Ten items give a line of eight ending in a comma and a line of two ending in a semicolon. A
    // count of zero writes nothing, not even the semicolon.
    for (size_t i = 0; i < count; ++i)
        *out += (i % 8 == 0 ? "    " : "") + item(i) + (i + 1 == count ? ";\n" : i % 8 == 7 ? ",\n" : ",");
}

void WriteMaterials(const Rig& rig, const RigMesh& mesh, std::string* out)
{
    *out += "  MeshMaterialList {\n    " + std::to_string(rig.materials.size()) + ";\n    "
        + std::to_string(mesh.faces.size()) + ";\n";
    // One material index per face, pointing into the Material blocks that follow, so those must
    // keep the rig's order.
    WriteList(out, mesh.faces.size(), [&](size_t f) { return std::to_string(mesh.faces[f].material); });
    for (const RigMaterial& m : rig.materials) {
        float e[3];
        // Without an emissive colour of its own, a material glows with its base colour times the
        // rig's ambient.
        for (int c = 0; c < 3; ++c)
            e[c] = m.explicitEmissive ? m.emissive[c] : m.rgba[c] * rig.ambient;
        *out += "    Material " + m.name + " {\n      " + Num(m.rgba[0]) + ";" + Num(m.rgba[1]) + ";"
            + Num(m.rgba[2]) + ";" + Num(m.rgba[3]) + ";;\n      8.0;\n      0.2;0.2;0.2;;\n      "
            + Num(e[0]) + ";" + Num(e[1]) + ";" + Num(e[2]) + ";;\n";
        if (!m.texture.empty())
            *out += "      TextureFilename { \"" + m.texture + "\"; }\n";
        *out += "    }\n";
    }
    *out += "  }\n";
}

void WriteSkin(const Rig& rig, const RigMesh& mesh, std::string* out)
{
    // Turns the vertices' influences around into a vertex list per bone, as the file wants it. The
    // map is sorted, so the output order is stable, and bones without weights get no block.
    std::map<int, std::vector<std::pair<uint32_t, float>>> perBone;
    size_t maxPerVertex = 1;
    for (uint32_t v = 0; v < mesh.vertices.size(); ++v) {
        auto in = Influences(mesh.vertices[v]);
        maxPerVertex = std::max(maxPerVertex, in.size());
        for (auto [bone, weight] : in)
            perBone[bone].push_back({ v, weight });
    }
    size_t maxPerFace = 1;
    for (const RigFace& f : mesh.faces) {
        // A set, because the corners of a face often share bones and each counts once.
        std::set<int> bones;
        for (uint32_t c : f.corners)
            for (auto [bone, weight] : Influences(mesh.vertices[c]))
                bones.insert(bone);
        maxPerFace = std::max(maxPerFace, bones.size());
    }
    *out += "  XSkinMeshHeader { " + std::to_string(maxPerVertex) + "; " + std::to_string(maxPerFace) + "; "
        + std::to_string(perBone.size()) + "; }\n";
    for (const auto& [bone, weights] : perBone) {
        // Bones rest without rotation, so moving by the negated position is the full inverse of
        // the rest pose. It takes vertices from mesh space into the bone's own space.
        dx::Vec3 p = BonePosition(rig, bone);
        *out += "  SkinWeights {\n    \"" + rig.bones[bone].name + "\";\n    "
            + std::to_string(weights.size()) + ";\n";
        // Captured through a reference: clang 14 (the fuzz build) cannot capture a binding.
        const auto& list = weights;
        // Two lists of the same length and order: vertex indices first, then their weights.
        WriteList(out, list.size(), [&](size_t i) { return std::to_string(list[i].first); });
        WriteList(out, list.size(), [&](size_t i) { return Num(list[i].second); });
        *out += "    " + MatrixText(dx::MatrixTranslation(-p.x, -p.y, -p.z)) + "\n  }\n";
    }
}

// Writes the corner count and then the corners, such as "3;0,1,2;". The index function lets the
// same code name either vertices or normals.
std::string FaceText(const RigFace& f, const std::function<uint32_t(uint32_t)>& index)
{
    std::string s = std::to_string(f.corners.size()) + ";";
    for (size_t k = 0; k < f.corners.size(); ++k)
        s += (k ? "," : "") + std::to_string(index(f.corners[k]));
    return s + ";";
}

// Figures: a normal per vertex, for their smooth light. Stages are drawn unlit and keep
// only each face's normal, one list entry per direction.
void WriteNormals(const Rig& rig, const RigMesh& mesh, std::string* out)
{
    const auto& v = mesh.vertices;
    auto vec = [&](const dx::Vec3& n) {
        return rig.stage ? Short(n.x, 3) + ";" + Short(n.y, 3) + ";" + Short(n.z, 3) + ";"
                         : Num(n.x) + ";" + Num(n.y) + ";" + Num(n.z) + ";";
    };
    if (!rig.stage) {
        *out += "  MeshNormals {\n    " + std::to_string(v.size()) + ";\n";
        // Normals run parallel to the vertices here, so the faces below repeat their vertex
        // indices.
        WriteList(out, v.size(), [&](size_t i) { return vec(v[i].normal); });
        *out += "    " + std::to_string(mesh.faces.size()) + ";\n";
        WriteList(out, mesh.faces.size(),
            [&](size_t f) { return FaceText(mesh.faces[f], [](uint32_t c) { return c; }); });
        *out += "  }\n";
        return;
    }
    // Keyed by the printed text, so directions that agree to three decimals share one entry. A
    // flat floor of many faces then costs a single normal.
    std::map<std::string, uint32_t> index;
    std::vector<std::string> normals;
    std::vector<uint32_t> faceNormal;
    for (const RigFace& f : mesh.faces) {
        const dx::Vec3 &a = v[f.corners[0]].position, &b = v[f.corners[1]].position,
                       &c = v[f.corners[2]].position;
        const std::string n = vec(dx::Vec3Normalize(dx::Vec3Cross(b - a, c - a)));
        auto [it, added] = index.try_emplace(n, static_cast<uint32_t>(normals.size()));
        if (added)
            normals.push_back(n);
        faceNormal.push_back(it->second);
    }
    *out += "  MeshNormals {\n    " + std::to_string(normals.size()) + ";\n";
    WriteList(out, normals.size(), [&](size_t i) { return normals[i]; });
    *out += "    " + std::to_string(mesh.faces.size()) + ";\n";
    // Each corner of a face names the same normal: a triangle with normal 5 becomes "3;5,5,5;".
    WriteList(out, mesh.faces.size(),
        [&](size_t f) { return FaceText(mesh.faces[f], [&](uint32_t) { return faceNormal[f]; }); });
    *out += "  }\n";
}

void WriteMesh(const Rig& rig, const RigMesh& mesh, const std::string& name, std::string* out)
{
    const auto& v = mesh.vertices;
    // Stage positions keep two decimals and texture coordinates three; figures use six significant
    // digits for both.
    auto coord = [&](float x) { return rig.stage ? Short(x, 2) : Num(x); };
    auto uv = [&](float x) { return rig.stage ? Short(x, 3) : Num(x); };
    *out += "Mesh " + name + " {\n    " + std::to_string(v.size()) + ";\n";
    WriteList(out, v.size(), [&](size_t i) {
        return coord(v[i].position.x) + ";" + coord(v[i].position.y) + ";" + coord(v[i].position.z) + ";";
    });
    *out += "    " + std::to_string(mesh.faces.size()) + ";\n";
    WriteList(out, mesh.faces.size(),
        [&](size_t f) { return FaceText(mesh.faces[f], [](uint32_t c) { return c; }); });
    WriteNormals(rig, mesh, out);
    *out += "  MeshTextureCoords {\n    " + std::to_string(v.size()) + ";\n";
    WriteList(out, v.size(), [&](size_t i) { return uv(v[i].uv.x) + ";" + uv(v[i].uv.y) + ";"; });
    *out += "  }\n";
    WriteMaterials(rig, mesh, out);
    if (!rig.stage)
        WriteSkin(rig, mesh, out);
    *out += "}\n";
}

void WriteBoneFrames(const Rig& rig, int parent, int depth, std::string* out)
{
    std::string indent(depth * 2, ' ');
    // Finds the children by scanning the whole bone list and recurses into each before closing its
    // frame. Called with -1 it starts at the roots, so a bone appears only if its chain of parents
    // leads to -1.
    for (size_t b = 0; b < rig.bones.size(); ++b) {
        if (rig.bones[b].parent != parent)
            continue;
        dx::Vec3 o = LocalOffset(rig, static_cast<int>(b));
        *out += indent + "Frame " + rig.bones[b].name + " {\n" + indent + "  FrameTransformMatrix { "
            + MatrixText(dx::MatrixTranslation(o.x, o.y, o.z)) + " }\n";
        WriteBoneFrames(rig, static_cast<int>(b), depth + 1, out);
        *out += indent + "}\n";
    }
}

unsigned KeyTime(const RigKey& k, unsigned ticks)
{
    // Rounds to the nearest tick: 0.33 seconds at 30 ticks is 9.9 and becomes 10. Times must not
    // be negative.
    return static_cast<unsigned>(k.seconds * ticks + 0.5f);
}

std::string RotationKey(const RigKey& k, unsigned ticks)
{
    // The function takes yaw, pitch and roll, which are the turns about y, x and z, hence the
    // order.
    dx::Matrix r = dx::MatrixRotationYawPitchRoll(
        k.degrees.y * kDegrees, k.degrees.x * kDegrees, k.degrees.z * kDegrees);
    dx::Quaternion q = dx::QuaternionRotationMatrix(r);
    // The file wants w first, though the quaternion type stores it last. The 4 is the number of
    // values.
    return std::to_string(KeyTime(k, ticks)) + ";4;" + Num(q.w) + "," + Num(q.x) + "," + Num(q.y) + ","
        + Num(q.z) + ";;";
}

std::string TranslationKey(const RigKey& k, const dx::Vec3& place, unsigned ticks)
{
    // A key replaces the frame's own translation, so it must hold the bone's place plus the move
    // and not the move alone.
    const dx::Vec3 t = place + k.move;
    return std::to_string(KeyTime(k, ticks)) + ";3;" + Num(t.x) + "," + Num(t.y) + "," + Num(t.z) + ";;";
}

// The type is 0 for rotation and 2 for translation, as WriteMotion passes them. Entries are split
// by commas and the last one ends with a semicolon.
void WriteKeys(const std::vector<RigKey>& keys, int type,
    const std::function<std::string(const RigKey&)>& key, std::string* out)
{
    *out += "    AnimationKey {\n      " + std::to_string(type) + ";\n      " + std::to_string(keys.size())
        + ";\n";
    for (size_t i = 0; i < keys.size(); ++i)
        *out += "      " + key(keys[i]) + (i + 1 == keys.size() ? ";\n" : ",\n");
    *out += "    }\n";
}

// Bones that some motion moves from their place: every motion keys their translation.
std::vector<bool> MovingBones(const Rig& rig)
{
    // Looks across the whole set of motions: a bone moved by one must be put back in place by the
    // others.
    std::vector<bool> moving(rig.bones.size(), false);
    for (const RigMotion& m : rig.motions)
        for (const RigKey& k : m.keys)
            if (k.move.x != 0 || k.move.y != 0 || k.move.z != 0)
                moving[k.bone] = true;
    return moving;
}

// Every bone of the rig is keyed, in the pose of its place where the motion does not move
// it: frames that no motion animates would keep whatever pose another object of the model
// or the previous motion left in them.
void WriteMotion(const Rig& rig, size_t index, const std::vector<bool>& moving, std::string* out)
{
    const RigMotion& m = rig.motions[index];
    *out += "AnimationSet Motion" + std::to_string(index) + "_" + m.name + " {\n";
    for (size_t bone = 0; bone < rig.bones.size(); ++bone) {
        std::vector<RigKey> keys;
        // Picks out this bone's keys, since a motion holds the keys of its bones in one list.
        std::copy_if(m.keys.begin(), m.keys.end(), std::back_inserter(keys),
            [&](const RigKey& k) { return k.bone == static_cast<int>(bone); });
        // Puts the keys in order of time; stable, so keys at the same time keep the order they
        // were given in.
        std::stable_sort(
            keys.begin(), keys.end(), [](const RigKey& a, const RigKey& b) { return a.seconds < b.seconds; });
        // A single key at time 0 with no turn and no move holds the bone in its rest pose.
        if (keys.empty())
            keys.push_back({ static_cast<int>(bone), 0, {}, {} });
        *out += "  Animation {\n    { " + rig.bones[bone].name + " }\n";
        const unsigned ticks = rig.ticksPerSecond;
        WriteKeys(
            keys, 0, [&](const RigKey& k) { return RotationKey(k, ticks); }, out);
        // Bones that no motion moves get rotation keys only, and their place comes from their
        // frame.
        if (moving[bone]) {
            const dx::Vec3 place = LocalOffset(rig, static_cast<int>(bone));
            WriteKeys(
                keys, 2, [&](const RigKey& k) { return TranslationKey(k, place, ticks); }, out);
        }
        *out += "  }\n";
    }
    *out += "}\n";
}

} // namespace

std::string WriteX(const Rig& rig, const RigMesh& mesh, const std::string& sourceName)
{
    std::string out = "xof 0303txt 0032\n// Written by xrig from " + sourceName + ".\n";
    const char* frame = rig.stage ? "Stage" : "Root";
    // Key times are in ticks, so a figure's file states how many make a second.
    if (!rig.stage)
        out += "AnimTicksPerSecond { " + std::to_string(rig.ticksPerSecond) + "; }\n";
    out += std::string("Frame ") + frame + " {\n  FrameTransformMatrix { "
        + MatrixText(dx::Matrix::Identity()) + " }\n";
    WriteMesh(rig, mesh, rig.stage ? "Stage" : "Body", &out);
    // Written before the root frame closes, so the bones become its children beside the mesh.
    if (!rig.stage)
        WriteBoneFrames(rig, -1, 1, &out);
    out += "}\n";
    // Worked out once for the whole rig, because each motion needs the same answer.
    const std::vector<bool> moving = MovingBones(rig);
    for (size_t m = 0; m < rig.motions.size(); ++m)
        WriteMotion(rig, m, moving, &out);
    return out;
}

} // namespace xrig
