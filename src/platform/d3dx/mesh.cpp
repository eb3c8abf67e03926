/*
 * Holds triangle meshes as packed bytes whose layout follows from the vertex format. Create checks
 * the format, GetFvfLayout turns it into offsets, and the constructor sizes the zeroed arrays and
 * derives the declaration from that layout. Callers then fill vertices, indices and attribute ids,
 * and SortFacesByAttribute groups the faces and rebuilds the table that FindSubset searches. The
 * ray tree is a cache: it is built on demand and dropped by the members that move positions or
 * faces.
 */
#include "platform/d3dx/mesh.h"

#include "platform/d3dx/ray_mesh.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace dx {

namespace {

// A format with a bit outside this set is refused, since the layout would leave no room for its
// component.
constexpr uint32_t kKnownBits = kFvfPositionMask | uint32_t { gpu::kFvfNormal }
    | uint32_t { gpu::kFvfDiffuse } | uint32_t { gpu::kFvfTex1 } | kFvfLastBetaUByte4;

uint32_t BetaCount(uint32_t fvf)
{
    // The field grows by 2 for each beta: kFvfXyzB1 (4) gives 1 and kFvfXyzB5 (12) gives 5. Plain
    // XYZ is handled first because the unsigned subtraction would wrap.
    uint32_t position = fvf & kFvfPositionMask;
    return position <= gpu::kFvfXyz ? 0 : (position - kFvfXyzB1) / 2 + 1;
}

uint32_t DeclTypeSize(gpu::DeclType type)
{
    switch (type) {
    case gpu::DeclType::Float1:
    case gpu::DeclType::Color:
    case gpu::DeclType::UByte4:
        return 4;
    case gpu::DeclType::Float2:
        return 8;
    case gpu::DeclType::Float3:
        return 12;
    case gpu::DeclType::Float4:
        return 16;
    }
    // A type not listed counts as 0 bytes, so UpdateSemantics then checks its offset alone.
    return 0;
}

std::vector<gpu::VertexElement> DeclarationOf(const FvfLayout& layout)
{
    using gpu::DeclType;
    using gpu::DeclUsage;
    auto element = [](int offset, DeclType type, DeclUsage usage) {
        gpu::VertexElement e;
        e.offset = static_cast<uint16_t>(offset);
        e.type = type;
        e.usage = usage;
        return e;
    };
    std::vector<gpu::VertexElement> elements { element(0, DeclType::Float3, DeclUsage::Position) };
    // GetFvfLayout sets lastBetaIndices only with at least one beta, so this cannot wrap, and
    // FvfSupported's limit of 4 weights keeps the index into kWeightTypes in range.
    uint32_t weights = layout.lastBetaIndices ? layout.betas - 1 : layout.betas;
    if (weights > 0) {
        static constexpr DeclType kWeightTypes[]
            = { DeclType::Float1, DeclType::Float2, DeclType::Float3, DeclType::Float4 };
        elements.push_back(element(layout.betaOffset, kWeightTypes[weights - 1], DeclUsage::BlendWeight));
    }
    // The index bytes take the place of the last beta: with 4 betas, three weights lie at offset
    // 12 and the indices at 24.
    if (layout.lastBetaIndices)
        elements.push_back(
            element(layout.betaOffset + 4 * weights, DeclType::UByte4, DeclUsage::BlendIndices));
    if (layout.normal >= 0)
        elements.push_back(element(layout.normal, DeclType::Float3, DeclUsage::Normal));
    if (layout.diffuse >= 0)
        elements.push_back(element(layout.diffuse, DeclType::Color, DeclUsage::Color));
    if (layout.texcoord >= 0)
        elements.push_back(element(layout.texcoord, DeclType::Float2, DeclUsage::TexCoord));
    return elements;
}

Vec3 ReadVec3(const uint8_t* p)
{
    // Copied bytewise because a position in the packed byte array is not a Vec3 object to read
    // through a pointer.
    Vec3 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

bool FvfSupported(uint32_t fvf)
{
    if ((fvf & ~kKnownBits) != 0)
        return false;
    uint32_t position = fvf & kFvfPositionMask;
    if (position < gpu::kFvfXyz || position > kFvfXyzB5)
        return false;
    uint32_t betas = BetaCount(fvf);
    bool lastBeta = (fvf & kFvfLastBetaUByte4) != 0;
    if (lastBeta && betas == 0)
        return false;
    // No element type holds five floats, so five betas are accepted only when the last one is the
    // index bytes.
    uint32_t weights = lastBeta ? betas - 1 : betas;
    return weights <= 4;
}

FvfLayout GetFvfLayout(uint32_t fvf)
{
    FvfLayout l;
    l.betas = BetaCount(fvf);
    l.lastBetaIndices = (fvf & kFvfLastBetaUByte4) != 0 && l.betas > 0;
    // Components are packed without padding. One beta with a normal and texture coordinates puts
    // the normal at 16 and the texture coordinates at 28, for a stride of 36.
    uint32_t offset = 12 + 4 * l.betas;
    if (fvf & gpu::kFvfNormal) {
        l.normal = static_cast<int>(offset);
        offset += 12;
    }
    if (fvf & gpu::kFvfDiffuse) {
        l.diffuse = static_cast<int>(offset);
        offset += 4;
    }
    if (fvf & gpu::kFvfTex1) {
        l.texcoord = static_cast<int>(offset);
        offset += 8;
    }
    l.stride = offset;
    return l;
}

uint32_t FvfVertexSize(uint32_t fvf)
{
    return GetFvfLayout(fvf).stride;
}

// layout_ must stay declared before vertexBytes_ and declaration_ in the class, as members are
// initialised in that order and both read it.
Mesh::Mesh(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf)
    : faces_(faces)
    , vertices_(vertices)
    , options_(options)
    , fvf_(fvf)
    , layout_(GetFvfLayout(fvf))
    , vertexBytes_(static_cast<size_t>(vertices) * layout_.stride)
    , indices_(static_cast<size_t>(faces) * 3)
    , attributes_(faces)
    , declaration_(DeclarationOf(layout_))
{
    BuildTable();
}

std::shared_ptr<Mesh> Mesh::Create(uint32_t faces, uint32_t vertices, uint32_t options, uint32_t fvf)
{
    if (!FvfSupported(fvf) || vertices > kMaxVertices)
        return nullptr;
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<Mesh>(new Mesh(faces, vertices, options, fvf));
}

Vec3 Mesh::Position(uint32_t vertex) const
{
    // vertex must be below the vertex count; the index is not checked.
    return ReadVec3(&vertexBytes_[static_cast<size_t>(vertex) * layout_.stride]);
}

void Mesh::SetPosition(uint32_t vertex, const Vec3& p)
{
    rayTree_.reset();
    std::memcpy(&vertexBytes_[static_cast<size_t>(vertex) * layout_.stride], &p, sizeof p);
}

const RayMeshTree& Mesh::RayTree() const
{
    // Filled in from a const method through the mutable member, without a lock. The reference
    // holds only until a member drops the tree.
    if (!rayTree_)
        rayTree_ = std::make_shared<const RayMeshTree>(*this);
    return *rayTree_;
}

Vec3 Mesh::Normal(uint32_t vertex) const
{
    if (layout_.normal < 0)
        return {};
    return ReadVec3(&vertexBytes_[static_cast<size_t>(vertex) * layout_.stride + layout_.normal]);
}

void Mesh::SetNormal(uint32_t vertex, const Vec3& n)
{
    if (layout_.normal >= 0)
        std::memcpy(
            &vertexBytes_[static_cast<size_t>(vertex) * layout_.stride + layout_.normal], &n, sizeof n);
}

void Mesh::SortFacesByAttribute()
{
    rayTree_.reset();
    // Sorts face numbers instead of faces, so one order can rearrange both arrays. Attributes 1,
    // 0, 1, 0 give the order 1, 3, 0, 2, and the table then has id 0 at faces 0 to 1 and id 1 at 2
    // to 3.
    std::vector<uint32_t> order(faces_);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
        [this](uint32_t a, uint32_t b) { return attributes_[a] < attributes_[b]; });
    std::vector<uint16_t> indices(indices_.size());
    std::vector<uint32_t> attributes(faces_);
    for (uint32_t i = 0; i < faces_; ++i) {
        std::copy_n(&indices_[order[i] * 3], 3, &indices[i * 3]);
        attributes[i] = attributes_[order[i]];
    }
    indices_.swap(indices);
    attributes_.swap(attributes);
    BuildTable();
}

// Makes one range per run of equal ids, so an id has a single range only when the faces are
// sorted. Ids written through AttributeData do not reach the table until SortFacesByAttribute
// runs.
void Mesh::BuildTable()
{
    table_.clear();
    for (uint32_t f = 0; f < faces_; ++f) {
        if (table_.empty() || table_.back().attribId != attributes_[f]
            || table_.back().faceStart + table_.back().faceCount != f)
            table_.push_back({ attributes_[f], f, 0, 0, 0 });
        table_.back().faceCount++;
    }
    for (AttributeRange& r : table_) {
        auto first = indices_.begin() + r.faceStart * 3;
        // The vertex range spans the lowest to the highest index, including vertices between them
        // that no face here uses: indices 5, 9 and 7 give start 5 and count 5. Each range has at
        // least one face, so lo and hi can be dereferenced.
        auto [lo, hi] = std::minmax_element(first, first + r.faceCount * 3);
        r.vertexStart = *lo;
        r.vertexCount = *hi - *lo + 1u;
    }
}

const AttributeRange* Mesh::FindSubset(uint32_t attribId) const
{
    for (const AttributeRange& r : table_)
        if (r.attribId == attribId)
            return &r;
    return nullptr;
}

std::shared_ptr<Mesh> Mesh::CloneMeshFVF(uint32_t options, uint32_t fvf) const
{
    std::shared_ptr<Mesh> out = Create(faces_, vertices_, options, fvf);
    if (!out)
        return nullptr;
    const FvfLayout& src = layout_;
    const FvfLayout& dst = out->layout_;
    auto weights = [](const FvfLayout& l) { return l.lastBetaIndices ? l.betas - 1 : l.betas; };
    // Only weights both formats have are copied, and they are not rescaled: going from 3 weights
    // to 1 copies 4 bytes.
    uint32_t weightBytes = 4 * std::min(weights(src), weights(dst));
    for (uint32_t v = 0; v < vertices_; ++v) {
        const uint8_t* from = &vertexBytes_[static_cast<size_t>(v) * src.stride];
        uint8_t* to = &out->vertexBytes_[static_cast<size_t>(v) * dst.stride];
        std::memcpy(to, from, 12);
        std::memcpy(to + dst.betaOffset, from + src.betaOffset, weightBytes);
        // Copied apart from the weights, because the index bytes sit in the last beta, whose
        // offset differs when the beta counts do.
        if (src.lastBetaIndices && dst.lastBetaIndices)
            std::memcpy(
                to + dst.betaOffset + 4 * (dst.betas - 1), from + src.betaOffset + 4 * (src.betas - 1), 4);
        if (dst.normal >= 0 && src.normal >= 0)
            std::memcpy(to + dst.normal, from + src.normal, 12);
        if (dst.diffuse >= 0) {
            uint32_t white = 0xFFFFFFFFu;
            std::memcpy(to + dst.diffuse,
                src.diffuse >= 0 ? from + src.diffuse : reinterpret_cast<uint8_t*>(&white), 4);
        }
        if (dst.texcoord >= 0 && src.texcoord >= 0)
            std::memcpy(to + dst.texcoord, from + src.texcoord, 8);
    }
    // Vertices keep their numbers, so faces and table carry over as they are. The copy has its new
    // format's own declaration, not one set by UpdateSemantics, and builds its own ray tree.
    out->indices_ = indices_;
    out->attributes_ = attributes_;
    out->table_ = table_;
    return out;
}

gpu::Result Mesh::UpdateSemantics(const std::vector<gpu::VertexElement>& elements)
{
    // Every element is checked before the declaration is replaced, so a failure leaves the old one
    // in place. With a stride of 36, a Float2 at 28 fits and one at 32 does not.
    for (const gpu::VertexElement& e : elements)
        if (e.stream != 0 || e.offset + DeclTypeSize(e.type) > layout_.stride)
            return gpu::kFail;
    declaration_ = elements;
    return gpu::kOk;
}

} // namespace dx
