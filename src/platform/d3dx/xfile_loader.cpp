/*
 * Turns a parsed text X document into objects for drawing: either a frame tree with an optional
 * animation controller, or one merged mesh. ParseXInMemory supplies the document for both, and
 * BuildMesh converts each mesh. The tree route passes every result to the caller's allocator as it
 * goes. The merged route first gathers all meshes with their accumulated matrices, sizes one
 * target from the totals, then appends piece by piece. Outputs are cleared on entry and filled
 * once no failure can be returned any more.
 */
#include "platform/d3dx/xfile_loader.h"

#include "platform/d3dx/xfile_document.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace dx {

namespace {

// Returns the failure code so that a caller can report and leave in one statement.
gpu::Result Reject(const char* sourceName, const std::string& reason)
{
    std::fprintf(stderr, "xfile: %s: %s\n", sourceName ? sourceName : "(in memory)", reason.c_str());
    return gpu::kFail;
}

// An unnamed object reaches the allocator as null, not as an empty string. The pointer belongs to
// name, so it holds only while that string lives unchanged.
const char* NameOrNull(const std::string& name)
{
    return name.empty() ? nullptr : name.c_str();
}

// Walks the parsed frames depth first and makes each one through the allocator. error_ is written
// only by BuildMesh, so it stays empty when the allocator itself fails; BuildMeshHierarchy relies
// on that to decide whether there is a message to print.
class HierarchyBuilder {
public:
    HierarchyBuilder(AllocateHierarchy* allocator, uint32_t options)
        : allocator_(allocator)
        , options_(options)
    {
    }

    // Creates the frame into *slot first, so that a failure further down leaves every frame
    // made so far linked into the tree for destruction.
    gpu::Result BuildFrame(const xfile::FrameData& data, Frame** slot)
    {
        Frame* frame = nullptr;
        gpu::Result r = allocator_->CreateFrame(NameOrNull(data.name), &frame);
        if (gpu::Failed(r))
            return r;
        // A success code without a frame counts as failure, because the lines below and the
        // callers that step to the sibling link dereference the frame.
        if (!frame)
            return gpu::kFail;
        *slot = frame;
        frame->transformationMatrix = data.transform;
        // tail is the link the next container goes into, which keeps the meshes in file order. If
        // the allocator succeeds but leaves the link null, tail stays put and the next mesh takes
        // the same link.
        MeshContainer** tail = &frame->meshContainer;
        for (const xfile::MeshData& mesh : data.meshes) {
            if (gpu::Failed(r = BuildContainer(mesh, tail)))
                return r;
            if (*tail)
                tail = &(*tail)->next;
        }
        Frame** child = &frame->firstChild;
        for (const xfile::FrameData& c : data.children) {
            if (gpu::Failed(r = BuildFrame(c, child)))
                return r;
            // BuildFrame succeeds only with a frame in *child, so this step needs no null test.
            child = &(*child)->sibling;
        }
        return gpu::kOk;
    }

    const std::string& error() const { return error_; }

private:
    gpu::Result BuildContainer(const xfile::MeshData& data, MeshContainer** slot)
    {
        // built ends with this call, so the material and adjacency pointers passed below hold only
        // during CreateMeshContainer; an allocator that needs the arrays later has to copy them.
        BuiltMesh built;
        if (!BuildMesh(data, options_, &built, &error_))
            return gpu::kFail;
        MeshData meshData { MeshDataType::Mesh, built.mesh };
        const XMaterial* materials = built.materials.empty() ? nullptr : built.materials.data();
        return allocator_->CreateMeshContainer(NameOrNull(data.name), meshData, materials,
            static_cast<uint32_t>(built.materials.size()), built.adjacency.data(), built.skin, slot);
    }

    AllocateHierarchy* allocator_;
    uint32_t options_;
    std::string error_;
};

// Named frames in search order (a frame, its children, then its siblings), first of a name.
void CollectOutputs(
    Frame* frame, std::set<std::string>* seen, std::vector<AnimationController::Output>* outputs)
{
    // Siblings are looped over and only children recurse, so the recursion is as deep as the tree,
    // not as wide. The insert reports false for a name already seen, which drops later frames of
    // that name.
    for (; frame; frame = frame->sibling) {
        if (!frame->name.empty() && seen->insert(frame->name).second)
            outputs->push_back({ frame->name, &frame->transformationMatrix });
        CollectOutputs(frame->firstChild, seen, outputs);
    }
}

// The outputs carry addresses of matrices inside the frames, so the tree must be complete before
// this runs and has to stay in place while the controller writes through them.
std::unique_ptr<AnimationController> MakeController(const xfile::Document& doc, Frame* root)
{
    std::vector<std::shared_ptr<const AnimationSet>> sets;
    for (const xfile::AnimationSetData& s : doc.animationSets)
        sets.push_back(std::make_shared<const AnimationSet>(AnimationSet::FromFile(s, doc.ticksPerSecond)));
    std::set<std::string> seen;
    std::vector<AnimationController::Output> outputs;
    CollectOutputs(root, &seen, &outputs);
    return std::make_unique<AnimationController>(std::move(sets), std::move(outputs));
}

struct Piece {
    BuiltMesh built;
    Matrix world;
};

bool CollectPieces(const std::vector<xfile::FrameData>& frames, const Matrix& parent, uint32_t options,
    std::vector<Piece>* pieces, std::string* error)
{
    for (const xfile::FrameData& f : frames) {
        // The frame's own transform applies first, then its parent's. With plain translations, a
        // frame moved by 2 in x under a parent moved by 10 takes a point at x = 1 to 13.
        Matrix world = f.transform * parent;
        for (const xfile::MeshData& m : f.meshes) {
            Piece p { {}, world };
            if (!BuildMesh(m, options, &p.built, error, MeshParts::Geometry))
                return false;
            pieces->push_back(std::move(p));
        }
        if (!CollectPieces(f.children, world, options, pieces, error))
            return false;
    }
    return true;
}

// Copies one piece into its own range of the target. The clone is first brought to the target's
// vertex format, so both have one stride and the vertices can be copied as raw bytes. The three
// bases are the vertices, faces and materials appended before this piece.
void AppendPiece(
    const Piece& piece, Mesh* target, uint32_t vertexBase, uint32_t faceBase, uint32_t materialBase)
{
    std::shared_ptr<Mesh> part = piece.built.mesh->CloneMeshFVF(target->GetOptions(), target->GetFVF());
    for (uint32_t v = 0; v < part->GetNumVertices(); ++v) {
        part->SetPosition(v, Vec3TransformCoord(part->Position(v), piece.world));
        part->SetNormal(v, Vec3Normalize(Vec3TransformNormal(part->Normal(v), piece.world)));
    }
    // A mesh without vertices has no vertex buffer to copy from (nor, alone, one to copy to).
    const uint32_t stride = target->GetNumBytesPerVertex();
    if (part->GetNumVertices() > 0)
        std::memcpy(target->VertexData() + static_cast<size_t>(vertexBase) * stride, part->VertexData(),
            static_cast<size_t>(part->GetNumVertices()) * stride);
    // Indices are local to the piece: after 100 earlier vertices, local index 5 becomes 105. The
    // sum fits 16 bits because BuildWholeMesh refuses a larger vertex total before it appends
    // anything.
    for (uint32_t i = 0; i < part->GetNumFaces() * 3; ++i)
        target->IndexData()[faceBase * 3 + i] = static_cast<uint16_t>(part->IndexData()[i] + vertexBase);
    for (uint32_t f = 0; f < part->GetNumFaces(); ++f)
        target->AttributeData()[faceBase + f] = part->AttributeData()[f] + materialBase;
}

} // namespace

XMaterial DefaultGreyMaterial()
{
    XMaterial m;
    m.material.diffuse = { 0.5f, 0.5f, 0.5f, 0.0f };
    m.material.specular = m.material.diffuse;
    return m;
}

gpu::Result ParseXInMemory(const void* data, size_t size, xfile::Document* document, const char* sourceName)
{
    std::string error;
    if (!xfile::ParseDocument(data, size, document, &error))
        return Reject(sourceName, error);
    return gpu::kOk;
}

gpu::Result BuildMeshHierarchy(const xfile::Document& doc, uint32_t options, AllocateHierarchy* allocator,
    Frame** root, std::unique_ptr<AnimationController>* controller, const char* sourceName)
{
    *root = nullptr;
    controller->reset();
    // The parser wraps a top-level mesh in a frame of its own, so an empty frame list means that
    // the file has neither.
    if (doc.frames.empty())
        return Reject(sourceName, "no frame or mesh in the file");
    HierarchyBuilder builder(allocator, options);
    Frame* built = nullptr;
    Frame** slot = &built;
    for (const xfile::FrameData& f : doc.frames) {
        gpu::Result r = builder.BuildFrame(f, slot);
        if (gpu::Failed(r)) {
            // The tree hangs from the local built until it is complete, so a failed build is torn
            // down here and the caller never sees part of it.
            FrameDestroy(built, allocator);
            if (!builder.error().empty())
                Reject(sourceName, builder.error());
            return r;
        }
        slot = &(*slot)->sibling;
    }
    if (!doc.animationSets.empty())
        *controller = MakeController(doc, built);
    *root = built;
    return gpu::kOk;
}

gpu::Result BuildWholeMesh(const xfile::Document& doc, uint32_t options, std::shared_ptr<Mesh>* mesh,
    std::vector<XMaterial>* materials, const char* sourceName)
{
    mesh->reset();
    materials->clear();
    std::vector<Piece> pieces;
    std::string error;
    if (!CollectPieces(doc.frames, Matrix::Identity(), options, &pieces, &error))
        return Reject(sourceName, error);
    if (pieces.empty())
        return Reject(sourceName, "no mesh in the file");
    // The vertex total is summed in 64 bits so that the limit check below sees the true count and
    // not a wrapped one.
    uint32_t fvf = 0;
    uint64_t vertices = 0;
    uint64_t faces = 0;
    for (const Piece& p : pieces) {
        fvf |= p.built.mesh->GetFVF();
        vertices += p.built.mesh->GetNumVertices();
        faces += p.built.mesh->GetNumFaces();
    }
    if (vertices > Mesh::kMaxVertices)
        return Reject(sourceName,
            "the meshes have " + std::to_string(vertices) + " vertices, more than 16-bit indices reach");
    std::shared_ptr<Mesh> merged
        = Mesh::Create(static_cast<uint32_t>(faces), static_cast<uint32_t>(vertices), options, fvf);
    uint32_t vertexBase = 0;
    uint32_t faceBase = 0;
    for (const Piece& p : pieces) {
        // The material count is read before this piece's own materials are added, which makes it
        // the base of the piece's attribute ids. If the first mesh has 2 materials and the second
        // has no list, the second's id 0 becomes 2, its grey material lands at index 2, and a
        // third mesh starts at 3.
        AppendPiece(p, merged.get(), vertexBase, faceBase, static_cast<uint32_t>(materials->size()));
        vertexBase += p.built.mesh->GetNumVertices();
        faceBase += p.built.mesh->GetNumFaces();
        if (p.built.materials.empty())
            materials->push_back(DefaultGreyMaterial());
        else
            materials->insert(materials->end(), p.built.materials.begin(), p.built.materials.end());
    }
    // Sorting has to wait until every face carries its final, offset attribute id.
    merged->SortFacesByAttribute();
    *mesh = std::move(merged);
    return gpu::kOk;
}

gpu::Result LoadMeshHierarchyFromXInMemory(const void* data, size_t size, uint32_t options,
    AllocateHierarchy* allocator, Frame** root, std::unique_ptr<AnimationController>* controller,
    const char* sourceName)
{
    *root = nullptr;
    // Cleared here as well as in BuildMeshHierarchy, because a parse failure returns before that
    // call.
    controller->reset();
    xfile::Document doc;
    gpu::Result r = ParseXInMemory(data, size, &doc, sourceName);
    if (gpu::Failed(r))
        return r;
    return BuildMeshHierarchy(doc, options, allocator, root, controller, sourceName);
}

gpu::Result LoadMeshFromXInMemory(const void* data, size_t size, uint32_t options,
    std::shared_ptr<Mesh>* mesh, std::vector<XMaterial>* materials, const char* sourceName)
{
    mesh->reset();
    materials->clear();
    xfile::Document doc;
    gpu::Result r = ParseXInMemory(data, size, &doc, sourceName);
    if (gpu::Failed(r))
        return r;
    return BuildWholeMesh(doc, options, mesh, materials, sourceName);
}

} // namespace dx
