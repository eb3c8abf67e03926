/*
 * Turns per-bone weight lists into vertices that a GPU can blend from a limited matrix palette.
 * The lists are first regrouped into influences per vertex, then the faces are cut in order into
 * groups whose bones fit one palette, and each group gets its own run of output vertices. A
 * palette index means something only within its group, which is why a vertex shared by two groups
 * is written twice. A group's bone list, the indices in its vertices and its combination's boneIds
 * share one order.
 */
#include "platform/d3dx/skin_info.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace dx {

namespace {

using Influences = std::vector<std::vector<SkinInfo::Influence>>;

struct FaceGroup {
    uint32_t attribId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    std::vector<uint32_t> bones; // palette order
};

void AddFaceBones(const Influences& influences, const uint16_t* corners, std::vector<uint32_t>* bones)
{
    for (int c = 0; c < 3; ++c)
        for (const SkinInfo::Influence& in : influences[corners[c]])
            if (std::find(bones->begin(), bones->end(), in.bone) == bones->end())
                bones->push_back(in.bone);
}

// Greedy split in face order: a face joins the open group when it has the same material and
// the union of bones still fits the palette.
bool PartitionFaces(
    const Mesh& source, const Influences& influences, uint32_t paletteSize, std::vector<FaceGroup>* groups)
{
    const uint16_t* indices = source.IndexData();
    const uint32_t* attributes = source.AttributeData();
    for (uint32_t f = 0; f < source.GetNumFaces(); ++f) {
        std::vector<uint32_t> faceBones;
        AddFaceBones(influences, &indices[f * 3], &faceBones);
        // A single face cannot be split, so one that needs more bones than the palette holds fails
        // the whole conversion.
        if (faceBones.size() > paletteSize)
            return false;
        bool join = !groups->empty() && groups->back().attribId == attributes[f];
        if (join) {
            // The union is built in a copy, so a face that does not fit leaves the open group's
            // palette as it was. With a palette of 4, a group on bones {0, 1, 2} takes a face on
            // {2, 3} and becomes {0, 1, 2, 3}; a next face on {3, 4} would make five and opens a
            // new group.
            std::vector<uint32_t> merged = groups->back().bones;
            for (uint32_t b : faceBones)
                if (std::find(merged.begin(), merged.end(), b) == merged.end())
                    merged.push_back(b);
            join = merged.size() <= paletteSize;
            if (join)
                groups->back().bones.swap(merged);
        }
        if (!join)
            groups->push_back({ attributes[f], f, 0, faceBones });
        groups->back().faceCount++;
    }
    return true;
}

void WriteBlendedVertex(const Mesh& source, uint32_t from, const std::vector<SkinInfo::Influence>& influences,
    const std::vector<uint32_t>& palette, uint32_t weightCount, Mesh* out, uint32_t to)
{
    const FvfLayout& src = source.Layout();
    const FvfLayout& dst = out->Layout();
    const uint8_t* s = source.VertexData() + static_cast<size_t>(from) * src.stride;
    uint8_t* d = out->VertexData() + static_cast<size_t>(to) * dst.stride;
    std::memcpy(d, s, 12);
    uint8_t paletteIndex[4] = { 0, 0, 0, 0 };
    for (size_t k = 0; k < influences.size(); ++k) {
        // The bone is always found, because the group's palette took in the bones of each face it
        // holds. The slot fits a byte because a palette has at most 256 entries.
        auto slot = std::find(palette.begin(), palette.end(), influences[k].bone) - palette.begin();
        paletteIndex[k] = static_cast<uint8_t>(slot);
        if (k < weightCount)
            std::memcpy(d + dst.betaOffset + 4 * k, &influences[k].weight, 4);
    }
    std::memcpy(d + dst.betaOffset + 4 * weightCount, paletteIndex, 4);
    if (dst.normal >= 0 && src.normal >= 0)
        std::memcpy(d + dst.normal, s + src.normal, 12);
    if (dst.diffuse >= 0 && src.diffuse >= 0)
        std::memcpy(d + dst.diffuse, s + src.diffuse, 4);
    if (dst.texcoord >= 0 && src.texcoord >= 0)
        std::memcpy(d + dst.texcoord, s + src.texcoord, 8);
}

} // namespace

SkinInfo::SkinInfo(uint32_t vertices, std::vector<Bone> bones)
    : vertices_(vertices)
    , bones_(std::move(bones))
{
}

const char* SkinInfo::GetBoneName(uint32_t bone) const
{
    return bone < bones_.size() ? bones_[bone].name.c_str() : nullptr;
}

const Matrix* SkinInfo::GetBoneOffsetMatrix(uint32_t bone) const
{
    return bone < bones_.size() ? &bones_[bone].offset : nullptr;
}

std::vector<std::vector<SkinInfo::Influence>> SkinInfo::VertexInfluences() const
{
    Influences all(vertices_);
    for (uint32_t b = 0; b < bones_.size(); ++b) {
        const Bone& bone = bones_[b];
        // Entries past the shorter array, vertices out of range and weights not above zero are
        // dropped, so a list that has entries cannot sum to zero below.
        for (size_t i = 0; i < bone.vertices.size() && i < bone.weights.size(); ++i)
            if (bone.vertices[i] < vertices_ && bone.weights[i] > 0.0f)
                all[bone.vertices[i]].push_back({ b, bone.weights[i] });
    }
    for (auto& list : all) {
        std::stable_sort(list.begin(), list.end(),
            [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
        if (list.size() > kMaxVertexInfluences)
            list.resize(kMaxVertexInfluences);
        // Scaling makes up for the influences cut off: 0.4, 0.2, 0.2, 0.1, 0.1 keeps the first
        // four, whose sum of 0.9 turns them into about 0.44, 0.22, 0.22 and 0.11.
        float sum = 0.0f;
        for (const Influence& in : list)
            sum += in.weight;
        for (Influence& in : list)
            in.weight /= sum;
        if (list.empty())
            list.push_back({ 0, 1.0f });
    }
    return all;
}

gpu::Result SkinInfo::ConvertToIndexedBlendedMesh(
    const Mesh& source, uint32_t options, uint32_t paletteSize, BlendedMesh* out) const
{
    // A skin without bones is turned away because vertices without weights fall back on bone 0,
    // which has to exist.
    if (source.GetNumVertices() != vertices_ || bones_.empty() || paletteSize == 0 || paletteSize > 256)
        return gpu::kInvalidCall;
    Influences influences = VertexInfluences();
    std::vector<FaceGroup> groups;
    if (!PartitionFaces(source, influences, paletteSize, &groups))
        return gpu::kFail;

    uint32_t maxInfluences = 1;
    for (const auto& list : influences)
        maxInfluences = std::max(maxInfluences, static_cast<uint32_t>(list.size()));

    // Each group gets its own copies of the vertices it uses, in order of first use.
    std::vector<std::pair<uint32_t, uint32_t>> vertexCopies; // (group, source vertex)
    std::vector<uint16_t> indices(source.GetNumFaces() * 3);
    out->combinations.clear();
    for (uint32_t g = 0; g < groups.size(); ++g) {
        const FaceGroup& group = groups[g];
        BoneCombination combo { group.attribId, group.faceStart, group.faceCount,
            static_cast<uint32_t>(vertexCopies.size()), 0, std::vector<uint32_t>(paletteSize, kUnusedBone) };
        std::copy(group.bones.begin(), group.bones.end(), combo.boneIds.begin());
        std::unordered_map<uint32_t, uint32_t> local;
        for (uint32_t i = group.faceStart * 3; i < (group.faceStart + group.faceCount) * 3; ++i) {
            uint32_t v = source.IndexData()[i];
            // The candidate index is the next free output vertex and is used only when v is new to
            // the group. Corners 5, 2, 5 at the start of the first group become 0, 1, 0.
            auto [it, added] = local.emplace(v, static_cast<uint32_t>(vertexCopies.size()));
            if (added)
                vertexCopies.emplace_back(g, v);
            // Checked before the cast below, which would cut a larger index down to 16 bits.
            if (it->second >= Mesh::kMaxVertices)
                return gpu::kOutOfMemory;
            indices[i] = static_cast<uint16_t>(it->second);
        }
        combo.vertexCount = static_cast<uint32_t>(vertexCopies.size()) - combo.vertexStart;
        out->combinations.push_back(std::move(combo));
    }

    // The format counts the packed index bytes as one more beta, so maxInfluences betas are
    // maxInfluences - 1 floats and then the four indices. With one influence there are no floats
    // at all.
    uint32_t fvf = FvfXyzB(maxInfluences) | kFvfLastBetaUByte4
        | (source.GetFVF() & (gpu::kFvfNormal | gpu::kFvfDiffuse | gpu::kFvfTex1));
    std::shared_ptr<Mesh> mesh
        = Mesh::Create(source.GetNumFaces(), static_cast<uint32_t>(vertexCopies.size()), options, fvf);
    if (!mesh)
        return gpu::kOutOfMemory;
    for (uint32_t n = 0; n < vertexCopies.size(); ++n) {
        auto [g, v] = vertexCopies[n];
        WriteBlendedVertex(source, v, influences[v], groups[g].bones, maxInfluences - 1, mesh.get(), n);
    }
    std::copy(indices.begin(), indices.end(), mesh->IndexData());
    // Groups were cut in face order, so the ids already rise along the faces when the sort runs.
    for (uint32_t g = 0; g < groups.size(); ++g)
        std::fill_n(mesh->AttributeData() + groups[g].faceStart, groups[g].faceCount, g);
    mesh->SortFacesByAttribute();
    out->mesh = std::move(mesh);
    out->maxVertexInfluences = maxInfluences;
    return gpu::kOk;
}

} // namespace dx
