/*
 * Writes a loaded frame tree or a single mesh as text. The tree walk hands one string down and
 * each level appends to it, with the indentation carrying the depth; a container's line includes
 * the text that DumpMesh also gives on its own.
 */
#include "platform/d3dx/xfile_dump.h"

#include <cstdio>

namespace dx {

namespace {

std::string Number(float v)
{
    char buf[32];
    // Negative zero compares equal to zero and prints as 0, so models that differ only in the sign
    // of a zero list alike. 0.123456 prints as 0.1235.
    std::snprintf(buf, sizeof buf, "%.4g", v == 0.0f ? 0.0f : v);
    return buf;
}

std::string MatrixText(const Matrix& m)
{
    std::string s = "[";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            s += (i || j ? " " : "") + Number(m.m[i][j]);
    return s + "]";
}

std::string ColorText(const gpu::ColorF& c)
{
    return "(" + Number(c.r) + " " + Number(c.g) + " " + Number(c.b) + " " + Number(c.a) + ")";
}

void DumpContainer(const MeshContainer& c, const std::string& indent, std::string* out)
{
    *out += indent + "  mesh \"" + c.name + "\"";
    if (c.meshData.mesh)
        *out += " " + DumpMesh(*c.meshData.mesh);
    *out += "\n";
    for (const XMaterial& m : c.materials)
        *out += indent + "    material diffuse " + ColorText(m.material.diffuse) + " texture \""
            + m.textureFilename + "\"\n";
    // The count is of the weights stored for the bone, before VertexInfluences drops any.
    if (c.skinInfo)
        for (uint32_t b = 0; b < c.skinInfo->GetNumBones(); ++b)
            *out += indent + "    bone \"" + c.skinInfo->GetBoneName(b) + "\" "
                + std::to_string(c.skinInfo->GetBone(b).vertices.size()) + " weights\n";
}

void DumpFrames(const Frame* frame, int depth, std::string* out)
{
    // Siblings are walked in the loop and only children recurse, so the stack grows with the
    // tree's depth and not its width.
    for (; frame; frame = frame->sibling) {
        std::string indent(depth * 2, ' ');
        *out += indent + "frame \"" + frame->name + "\" " + MatrixText(frame->transformationMatrix) + "\n";
        for (const MeshContainer* c = frame->meshContainer; c; c = c->next)
            DumpContainer(*c, indent, out);
        DumpFrames(frame->firstChild, depth + 1, out);
    }
}

} // namespace

std::string DumpFrameTree(const Frame* root)
{
    std::string out;
    DumpFrames(root, 0, &out);
    return out;
}

std::string DumpMesh(const Mesh& mesh)
{
    // The longest text is 77 characters, with 8 hex digits and 10 digits for each of the other
    // three numbers, so it fits.
    char head[96];
    std::snprintf(head, sizeof head, "fvf 0x%X stride %u vertices %u faces %u subsets", mesh.GetFVF(),
        mesh.GetNumBytesPerVertex(), mesh.GetNumVertices(), mesh.GetNumFaces());
    std::string s = head;
    for (const AttributeRange& r : mesh.GetAttributeTable())
        s += " {" + std::to_string(r.attribId) + ": faces " + std::to_string(r.faceStart) + "+"
            + std::to_string(r.faceCount) + " vertices " + std::to_string(r.vertexStart) + "+"
            + std::to_string(r.vertexCount) + "}";
    return s;
}

} // namespace dx
