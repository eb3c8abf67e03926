#include "platform/d3dx/mesh_builder.h"

#include "platform/d3dx/index_pair_map.h"

#include <cstring>

namespace dx {

namespace {

constexpr uint32_t kUnset = 0xFFFFFFFFu;

// Output vertices of a mesh: one per (file vertex, normal index) pair in use, as many as 16-bit
// indices reach. A vertex's copies are searched in its list while it has few; a vertex with
// more has them all in a table as well, so that a corner costs the same however many copies
// its vertex has.
struct VertexSplit {
    static constexpr size_t kListedCopies = 8;

    std::vector<uint32_t> source; // output vertex -> file vertex
    std::vector<uint32_t> normal; // output vertex -> normal index (kUnset for none)
    std::vector<std::vector<uint32_t>> copies; // file vertex -> its added copies, one per other normal
    IndexPairMap manyCopies; // (file vertex, normal index) -> copy, for vertices of many copies

    explicit VertexSplit(uint32_t vertices)
        : source(vertices)
        , normal(vertices, kUnset)
        , copies(vertices)
    {
        for (uint32_t v = 0; v < vertices; ++v)
            source[v] = v;
    }

    // The output vertex of a corner, or kUnset when it would be a copy past Mesh::kMaxVertices.
    uint32_t Resolve(uint32_t vertex, uint32_t normalIndex)
    {
        if (normal[vertex] == kUnset || normal[vertex] == normalIndex) {
            normal[vertex] = normalIndex;
            return vertex;
        }
        std::vector<uint32_t>& own = copies[vertex];
        if (own.size() <= kListedCopies) {
            for (uint32_t copy : own)
                if (normal[copy] == normalIndex)
                    return copy;
        } else if (const uint32_t copy = manyCopies.Find(vertex, normalIndex); copy != IndexPairMap::kNone) {
            return copy;
        }
        if (source.size() == Mesh::kMaxVertices)
            return kUnset;
        const uint32_t copy = static_cast<uint32_t>(source.size());
        source.push_back(vertex);
        normal.push_back(normalIndex);
        own.push_back(copy);
        if (own.size() == kListedCopies + 1) {
            for (uint32_t listed : own)
                manyCopies.FindOrInsert(vertex, normal[listed]) = listed;
        } else if (own.size() > kListedCopies + 1) {
            manyCopies.FindOrInsert(vertex, normalIndex) = copy;
        }
        return copy;
    }
};

// The directed edges not yet matched by a face going the other way, each with its face * 3 +
// edge: listed per start vertex while it has few, in a table for a vertex that has had more.
class OpenEdges {
public:
    OpenEdges(uint32_t vertices, uint32_t edges)
        : first_(vertices, kNone)
    {
        edges_.reserve(edges);
    }

    // The open edge from a to b taken out: its face * 3 + edge, or kNone.
    uint32_t Take(uint32_t a, uint32_t b)
    {
        if (first_[a] == kInTable)
            return many_.Remove(a, b);
        for (uint32_t* link = &first_[a]; *link != kNone; link = &edges_[*link].next) {
            Edge& e = edges_[*link];
            if (e.to == b) {
                *link = e.next;
                return e.slot;
            }
        }
        return kNone;
    }

    // Opens the edge from a to b unless it is open already (the first face keeps it).
    void Open(uint32_t a, uint32_t b, uint32_t slot)
    {
        if (first_[a] != kInTable) {
            size_t listed = 0;
            for (uint32_t i = first_[a]; i != kNone; i = edges_[i].next, ++listed)
                if (edges_[i].to == b)
                    return;
            if (listed < kListedEdges) {
                edges_.push_back({ b, slot, first_[a] });
                first_[a] = static_cast<uint32_t>(edges_.size() - 1);
                return;
            }
            for (uint32_t i = first_[a]; i != kNone; i = edges_[i].next)
                many_.FindOrInsert(a, edges_[i].to) = edges_[i].slot;
            first_[a] = kInTable;
        }
        uint32_t& open = many_.FindOrInsert(a, b);
        if (open == kNone)
            open = slot;
    }

    static constexpr uint32_t kNone = IndexPairMap::kNone;

private:
    static constexpr size_t kListedEdges = 16;
    static constexpr uint32_t kInTable = kNone - 1; // first_ of a vertex whose edges are in many_

    struct Edge {
        uint32_t to;
        uint32_t slot;
        uint32_t next;
    };
    std::vector<uint32_t> first_;
    std::vector<Edge> edges_;
    IndexPairMap many_;
};

uint32_t FormatOf(const xfile::MeshData& data)
{
    uint32_t fvf = gpu::kFvfXyz;
    if (data.hasNormals)
        fvf |= gpu::kFvfNormal;
    if (data.hasColors)
        fvf |= gpu::kFvfDiffuse;
    if (data.hasTexcoords)
        fvf |= gpu::kFvfTex1;
    return fvf;
}

void WriteVertices(const xfile::MeshData& data, const VertexSplit& split, Mesh* mesh)
{
    const FvfLayout& l = mesh->Layout();
    for (uint32_t v = 0; v < split.source.size(); ++v) {
        uint32_t s = split.source[v];
        uint8_t* out = mesh->VertexData() + static_cast<size_t>(v) * l.stride;
        std::memcpy(out, &data.positions[s], 12);
        if (l.normal >= 0 && split.normal[v] != kUnset)
            std::memcpy(out + l.normal, &data.normals[split.normal[v]], 12);
        if (l.diffuse >= 0)
            std::memcpy(out + l.diffuse, &data.colors[s], 4);
        if (l.texcoord >= 0)
            std::memcpy(out + l.texcoord, &data.texcoords[s], 8);
    }
}

std::shared_ptr<SkinInfo> BuildSkin(const xfile::MeshData& data, const VertexSplit& split)
{
    std::vector<SkinInfo::Bone> bones;
    bones.reserve(data.skinWeights.size());
    for (const xfile::SkinWeightsData& w : data.skinWeights) {
        SkinInfo::Bone bone { w.boneName, w.offset, {}, {} };
        bone.vertices.reserve(w.vertices.size());
        bone.weights.reserve(w.weights.size());
        for (size_t i = 0; i < w.vertices.size(); ++i) {
            bone.vertices.push_back(w.vertices[i]);
            bone.weights.push_back(w.weights[i]);
            for (uint32_t copy : split.copies[w.vertices[i]]) {
                bone.vertices.push_back(copy);
                bone.weights.push_back(w.weights[i]);
            }
        }
        bones.push_back(std::move(bone));
    }
    return std::make_shared<SkinInfo>(static_cast<uint32_t>(split.source.size()), std::move(bones));
}

// Faces meet across an edge when they share its two file vertices (split copies included).
std::vector<uint32_t> ComputeAdjacency(const Mesh& mesh, const VertexSplit& split, uint32_t fileVertices)
{
    const uint32_t faces = mesh.GetNumFaces();
    std::vector<uint32_t> adjacency(faces * 3, kNoNeighbour);
    OpenEdges open(fileVertices, faces * 3);
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t e = 0; e < 3; ++e) {
            uint32_t a = split.source[mesh.IndexData()[f * 3 + e]];
            uint32_t b = split.source[mesh.IndexData()[f * 3 + (e + 1) % 3]];
            const uint32_t twin = open.Take(b, a);
            if (twin != OpenEdges::kNone) {
                adjacency[f * 3 + e] = twin / 3;
                adjacency[twin] = f;
            } else {
                open.Open(a, b, f * 3 + e);
            }
        }
    }
    return adjacency;
}

// Fans of the polygons in output vertices, with each triangle's material. Fails with a reason at
// the first polygon whose split passes what 16-bit indices reach.
bool Triangulate(const xfile::MeshData& data, VertexSplit* split, std::vector<uint32_t>* triangles,
    std::vector<uint32_t>* attributes, std::string* error)
{
    size_t corner = 0;
    std::vector<uint32_t> ring;
    for (size_t p = 0; p < data.faces.sizes.size(); ++p) {
        const uint32_t size = data.faces.sizes[p];
        ring.resize(size);
        for (uint32_t k = 0; k < size; ++k, ++corner) {
            uint32_t normal = data.hasNormals ? data.normalFaces.indices[corner] : kUnset;
            ring[k] = split->Resolve(data.faces.indices[corner], normal);
            if (ring[k] == kUnset) {
                *error = "mesh \"" + data.name + "\": polygon " + std::to_string(p)
                    + " splits its vertices past " + std::to_string(Mesh::kMaxVertices)
                    + ", more than 16-bit indices reach";
                return false;
            }
        }
        for (uint32_t k = 1; k + 1 < size; ++k) {
            triangles->insert(triangles->end(), { ring[0], ring[k], ring[k + 1] });
            attributes->push_back(data.hasMaterialList ? data.faceMaterials[p] : 0);
        }
    }
    return true;
}

} // namespace

XMaterial MaterialFromFile(const xfile::MaterialData& data)
{
    XMaterial m;
    m.material.diffuse = { data.diffuse.r, data.diffuse.g, data.diffuse.b, data.diffuse.a };
    m.material.specular = { data.specular.r, data.specular.g, data.specular.b, 0.0f };
    m.material.emissive = { data.emissive.r, data.emissive.g, data.emissive.b, 0.0f };
    m.material.power = data.power;
    m.textureFilename = data.textureFilename;
    return m;
}

bool BuildMesh(
    const xfile::MeshData& data, uint32_t options, BuiltMesh* out, std::string* error, MeshParts parts)
{
    if (data.positions.size() > Mesh::kMaxVertices) {
        *error = "mesh \"" + data.name + "\" has " + std::to_string(data.positions.size())
            + " vertices, more than 16-bit indices reach";
        return false;
    }
    VertexSplit split(static_cast<uint32_t>(data.positions.size()));
    std::vector<uint32_t> triangles; // three output vertices per triangle
    std::vector<uint32_t> attributes;
    triangles.reserve(data.faces.indices.size() * 3);
    attributes.reserve(data.faces.indices.size());
    if (!Triangulate(data, &split, &triangles, &attributes, error))
        return false;
    const uint32_t vertices = static_cast<uint32_t>(split.source.size());
    out->mesh = Mesh::Create(static_cast<uint32_t>(attributes.size()), vertices, options, FormatOf(data));
    WriteVertices(data, split, out->mesh.get());
    std::copy(triangles.begin(), triangles.end(), out->mesh->IndexData());
    std::copy(attributes.begin(), attributes.end(), out->mesh->AttributeData());
    out->mesh->SortFacesByAttribute();

    out->materials.clear();
    for (const xfile::MaterialData& m : data.materials)
        out->materials.push_back(MaterialFromFile(m));
    out->adjacency.clear();
    out->skin = nullptr;
    if (parts == MeshParts::Geometry)
        return true;
    out->adjacency = ComputeAdjacency(*out->mesh, split, static_cast<uint32_t>(data.positions.size()));
    out->skin = data.skinWeights.empty() ? nullptr : BuildSkin(data, split);
    return true;
}

gpu::Result ComputeNormals(Mesh* mesh)
{
    if (mesh->Layout().normal < 0)
        return gpu::kInvalidCall;
    std::vector<Vec3> sums(mesh->GetNumVertices());
    const uint16_t* idx = mesh->IndexData();
    for (uint32_t f = 0; f < mesh->GetNumFaces(); ++f) {
        Vec3 a = mesh->Position(idx[f * 3]);
        Vec3 b = mesh->Position(idx[f * 3 + 1]);
        Vec3 c = mesh->Position(idx[f * 3 + 2]);
        Vec3 n = Vec3Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k)
            sums[idx[f * 3 + k]] = sums[idx[f * 3 + k]] + n;
    }
    for (uint32_t v = 0; v < sums.size(); ++v)
        mesh->SetNormal(v, Vec3Normalize(sums[v]));
    return gpu::kOk;
}

} // namespace dx
