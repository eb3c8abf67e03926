/*
 * Reads the tokens of a text X file into a Document in one forward pass by recursive descent.
 * ParseDocument checks the header and runs a Parser, whose ParseFile picks a method by each
 * top-level type name; nested objects go through ParseMembers, which hands every member to a
 * callback. A method for an object starts just after its type name has been read and returns true
 * only with the closing brace consumed, so the next reader finds the cursor in place. A false
 * return passes straight up with its message already in *error.
 */
#include "platform/d3dx/xfile_document.h"
#include "platform/d3dx/xfile_lexer.h"
#include "platform/d3dx/xfile_number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace dx::xfile {

namespace {

// Packs to 0xAARRGGBB, clamping each channel to 0..1 first so that it cannot spill into its
// neighbour. Halves round up: (1, 0.5, 0, 1) gives 127.5 for green, rounded to 128, and so
// 0xFFFF8000.
uint32_t PackColor(float r, float g, float b, float a)
{
    auto channel = [](float v) {
        float c = std::clamp(v, 0.0f, 1.0f);
        return static_cast<uint32_t>(std::lround(c * 255.0f));
    };
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// Frames are read (and later walked) recursively; deeper trees are refused.
constexpr int kMaxFrameDepth = 256;

// Orders keys by time. The sort is stable, so keys with equal times keep their file order, just as
// they do when the sort is skipped.
template <typename T> void SortKeys(std::vector<Key<T>>* keys)
{
    auto earlier = [](const Key<T>& a, const Key<T>& b) { return a.time < b.time; };
    if (!std::is_sorted(keys->begin(), keys->end(), earlier)) // files write them in order
        std::stable_sort(keys->begin(), keys->end(), earlier);
}

// Holds the one lexer that all methods advance; nothing is ever read twice or put back. Token
// texts are views of the input bytes, so whatever goes into the Document is copied out of them.
class Parser {
public:
    Parser(const char* data, size_t size, std::string* error)
        : lex_(data, size)
        , error_(error)
    {
    }

    bool ParseFile(Document* doc);

private:
    bool Fail(const std::string& message);
    bool FailAt(const Token& t, const std::string& message);

    bool ReadNumber(Token* t);
    bool ReadUint(uint32_t* v);
    bool ReadFloat(float* v);
    bool ReadString(std::string* s);
    // tokensPerElement is a lower bound on the values one element takes, not necessarily the exact
    // number.
    bool ReadCount(uint32_t* n, uint64_t tokensPerElement, const char* what);
    bool ReadVec3(Vec3* v);
    bool ReadMatrix(Matrix* m);
    bool ReadPolygons(PolygonList* polygons, const char* what);

    bool OpenObject(std::string* name);
    bool SkipObjectBody();
    bool SkipObject();
    enum class Member { Child, Reference, Closed, Error };
    // Reads the next member of an object body: a child object's type name into *type, a
    // reference's name into *reference, or the closing brace.
    Member NextMember(Token* type, std::string* reference);
    bool ReadReference(std::string* name);
    // Calls onMember (kind, type, reference) for each member up to the closing brace.
    template <typename F> bool ParseMembers(F&& onMember);
    bool SkipRemainingChildren();

    bool ParseFrame(FrameData* frame, int depth);
    bool ParseMesh(MeshData* mesh);
    bool ParseNormals(MeshData* mesh);
    bool ParseTexcoords(MeshData* mesh);
    bool ParseColors(MeshData* mesh);
    bool ParseMaterialList(MeshData* mesh);
    bool ParseMaterial(MaterialData* material);
    bool ParseTextureFilename(MaterialData* material);
    bool ParseSkinHeader(MeshData* mesh);
    bool ParseSkinWeights(MeshData* mesh);
    bool ValidateMesh(MeshData* mesh);
    bool ParseAnimationSet(AnimationSetData* set);
    bool ParseAnimation(AnimationData* animation);
    bool ParseAnimationKey(AnimationData* animation);
    bool ParseTicks(Document* doc);
    bool ParseFrameTransform(FrameData* frame);

    Lexer lex_;
    std::string* error_;
    // Holds top-level materials only, for the references in material lists. A material has to
    // appear in the file before the mesh that refers to it.
    std::map<std::string, MaterialData, std::less<>> namedMaterials_;
    // Line of the last token a reader recorded. Fail reports it, so a new reader has to set it
    // from its token before it can fail.
    int line_ = 1;
};

// Always returns false, so that a caller can report and leave in one return statement.
bool Parser::Fail(const std::string& message)
{
    *error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
}

// Moves line_ to the offending token before reporting. At most 32 bytes of the token are quoted,
// which keeps a long run of bad text out of the message.
bool Parser::FailAt(const Token& t, const std::string& message)
{
    line_ = t.line;
    if (t.kind == TokenKind::End)
        return Fail(message + " (unexpected end of file)");
    if (t.kind == TokenKind::Invalid)
        return Fail(message + " (malformed text \"" + std::string(t.text.substr(0, 32)) + "\")");
    return Fail(message + " (found \"" + std::string(t.text.substr(0, 32)) + "\")");
}

// The slower route for numbers that NextPlainNumber leaves alone, such as those with an exponent
// or more than 19 digits.
bool Parser::ReadNumber(Token* t)
{
    *t = lex_.NextAfterSeparators();
    line_ = t->line;
    return t->kind == TokenKind::Number || FailAt(*t, "number expected");
}

// Tries the inline reader first. When that returns false it has passed only separators, so
// ReadNumber picks up the same token. Signs and points are refused even where the value is whole:
// "-0" and "5." both fail, as does 4294967296, one past the 32-bit range.
bool Parser::ReadUint(uint32_t* v)
{
    PlainNumber n;
    if (lex_.NextPlainNumber(&n)) {
        line_ = n.token.line;
        if (n.negative || n.point || n.mantissa > UINT32_MAX)
            return FailAt(n.token, "non-negative integer expected");
        *v = static_cast<uint32_t>(n.mantissa);
        return true;
    }
    Token t;
    if (!ReadNumber(&t))
        return false;
    // ParseUint takes digits only, so "1e3" fails here although ReadFloat accepts it as 1000.
    return ParseUint(t.text, v) || FailAt(t, "non-negative integer expected");
}

bool Parser::ReadFloat(float* v)
{
    PlainNumber n;
    if (lex_.NextPlainNumber(&n)) {
        line_ = n.token.line;
        // DecimalToFloat declines values it cannot round for certain, and ParseFloat then decides
        // from the text. 16777217 lies halfway between two floats, for example, and comes out as
        // 16777216. No error branch is needed: with at most 19 digits a nonzero plain number lies
        // between 1e-19 and 1e19 in size, well inside the float range.
        return DecimalToFloat(n.negative, n.mantissa, n.exponent, v) || ParseFloat(n.token.text, v);
    }
    Token t;
    if (!ReadNumber(&t))
        return false;
    return ParseFloat(t.text, v) || FailAt(t, "number expected");
}

// Copies the text, so the result does not depend on the input bytes afterwards. An empty string
// passes; callers that need content check for it.
bool Parser::ReadString(std::string* s)
{
    Token t = lex_.NextAfterSeparators();
    line_ = t.line;
    if (t.kind != TokenKind::String)
        return FailAt(t, "quoted string expected");
    s->assign(t.text);
    return true;
}

// Reads a count and tests it against the bytes left, before the caller sizes a vector by it. A
// count of 1000 at 3 values each needs at least 3000 bytes, so it is refused when 2000 remain. The
// product is taken in 64 bits, as in 32 a huge count could wrap to a small one and pass.
bool Parser::ReadCount(uint32_t* n, uint64_t tokensPerElement, const char* what)
{
    if (!ReadUint(n))
        return false;
    // Every value takes at least one byte, so a count that needs more bytes than are left is
    // bad before anything is allocated for it.
    if (static_cast<uint64_t>(*n) * tokensPerElement > lex_.Remaining())
        return Fail(std::string(what) + " count " + std::to_string(*n) + " runs past the end of the file");
    return true;
}

bool Parser::ReadVec3(Vec3* v)
{
    return ReadFloat(&v->x) && ReadFloat(&v->y) && ReadFloat(&v->z);
}

// The sixteen values are stored row by row, in the order they are read.
bool Parser::ReadMatrix(Matrix* m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!ReadFloat(&m->m[i][j]))
                return false;
    return true;
}

// Fills a flat list: a quad and a triangle give sizes {4, 3} and seven indices in a row. Index
// values are not range-checked here, because faces index vertices and normal faces index normals;
// ValidateMesh applies the right limit to each.
bool Parser::ReadPolygons(PolygonList* polygons, const char* what)
{
    uint32_t count = 0;
    // Two values per polygon is a loose bound, since a valid one takes at least four: its size and
    // three corners. Each size is checked again on its own below.
    if (!ReadCount(&count, 2, what))
        return false;
    polygons->sizes.reserve(count);
    polygons->indices.reserve(static_cast<size_t>(count) * 4); // quads and triangles, mostly
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        if (!ReadCount(&size, 1, what))
            return false;
        // Fewer than three corners enclose no area, so the whole file is refused rather than the
        // polygon dropped.
        if (size < 3)
            return Fail(
                std::string(what) + " " + std::to_string(i) + " has " + std::to_string(size) + " corners");
        polygons->sizes.push_back(size);
        for (uint32_t k = 0; k < size; ++k) {
            uint32_t index = 0;
            if (!ReadUint(&index))
                return false;
            polygons->indices.push_back(index);
        }
    }
    return true;
}

// Reads what stands between a type name and the object's contents: an optional name, an optional
// GUID, then the brace. A null name discards the object's name; an unnamed object leaves *name as
// it was. Next is used rather than NextAfterSeparators, so a separator in this place is an error.
bool Parser::OpenObject(std::string* name)
{
    Token t = lex_.Next();
    if (t.kind == TokenKind::Name) {
        if (name)
            name->assign(t.text);
        t = lex_.Next();
    }
    if (t.kind == TokenKind::Guid)
        t = lex_.Next();
    line_ = t.line;
    return t.kind == TokenKind::OpenBrace || FailAt(t, "\"{\" expected");
}

// Starts at depth 1 because the caller has already consumed the opening brace. Braces inside
// quoted strings do not count, as a string is a single token. The loop uses no recursion, so
// skipped objects may nest to any depth.
bool Parser::SkipObjectBody()
{
    int depth = 1;
    while (depth > 0) {
        Token t = lex_.Next();
        line_ = t.line;
        if (t.kind == TokenKind::End || t.kind == TokenKind::Invalid)
            return FailAt(t, "unterminated data object");
        if (t.kind == TokenKind::OpenBrace)
            ++depth;
        else if (t.kind == TokenKind::CloseBrace)
            --depth;
    }
    return true;
}

bool Parser::SkipObject()
{
    return OpenObject(nullptr) && SkipObjectBody();
}

// The opening brace is already consumed. A reference may give a name, a GUID or both, but only the
// name is kept. One with a GUID alone leaves *name as the caller set it, which is empty when
// NextMember calls.
bool Parser::ReadReference(std::string* name)
{
    Token t = lex_.Next();
    if (t.kind == TokenKind::Name) {
        name->assign(t.text);
        t = lex_.Next();
    }
    if (t.kind == TokenKind::Guid)
        t = lex_.Next();
    line_ = t.line;
    return t.kind == TokenKind::CloseBrace || FailAt(t, "\"}\" expected after a reference");
}

// Only *type is set for a Child and only *reference for a Reference. A reference is consumed
// through its closing brace, while a child is left just after its type name, with its body still
// to be read.
Parser::Member Parser::NextMember(Token* type, std::string* reference)
{
    Token t = lex_.NextAfterSeparators();
    line_ = t.line;
    switch (t.kind) {
    case TokenKind::CloseBrace:
        return Member::Closed;
    case TokenKind::Name:
        *type = t;
        return Member::Child;
    case TokenKind::OpenBrace:
        reference->clear();
        return ReadReference(reference) ? Member::Reference : Member::Error;
    default:
        FailAt(t, "data object or \"}\" expected");
        return Member::Error;
    }
}

// The callback must consume a Child completely, closing brace included; otherwise the loop would
// take the rest of that object for members of this one. For a Reference there is nothing left to
// read. A callback that returns false must have reported the error.
template <typename F> bool Parser::ParseMembers(F&& onMember)
{
    Token type;
    std::string reference;
    for (;;) {
        Member m = NextMember(&type, &reference);
        if (m == Member::Closed)
            return true;
        if (m == Member::Error || !onMember(m, type, reference))
            return false;
    }
}

// Finishes an object whose own values have been read, passing over anything nested in it and
// consuming its closing brace. A stray number here is an error, since NextMember accepts only
// objects, references and the brace.
bool Parser::SkipRemainingChildren()
{
    return ParseMembers([this](Member m, const Token&, const std::string&) {
        return m == Member::Reference || SkipObject();
    });
}

bool Parser::ParseFile(Document* doc)
{
    for (;;) {
        Token t = lex_.Next();
        line_ = t.line;
        if (t.kind == TokenKind::End)
            return true;
        // Separators between top-level objects are passed over.
        if (t.kind == TokenKind::Separator)
            continue;
        if (t.kind != TokenKind::Name)
            return FailAt(t, "data object expected");
        bool ok = true;
        if (t.text == "Frame") {
            doc->frames.emplace_back();
            // The pointer into the vector stays valid during the call, because nothing below
            // ParseFrame adds to doc->frames.
            ok = ParseFrame(&doc->frames.back(), 1);
        } else if (t.text == "Mesh") {
            // A mesh outside any frame gets an unnamed frame of its own, so code that walks the
            // document has only frames to start from.
            doc->frames.emplace_back();
            doc->frames.back().meshes.emplace_back();
            ok = ParseMesh(&doc->frames.back().meshes.back());
        } else if (t.text == "Material") {
            MaterialData material;
            ok = ParseMaterial(&material);
            // An unnamed material cannot be referred to, so it is parsed only to move past it.
            // emplace does not overwrite, so the first material of a name wins.
            if (ok && !material.name.empty())
                namedMaterials_.emplace(material.name, material);
        } else if (t.text == "AnimationSet") {
            doc->animationSets.emplace_back();
            ok = ParseAnimationSet(&doc->animationSets.back());
        } else if (t.text == "AnimTicksPerSecond") {
            ok = ParseTicks(doc);
        } else {
            ok = SkipObject(); // templates, Header and other objects the loaders do not use
        }
        if (!ok)
            return false;
    }
}

// Top-level frames have depth 1, so 256 levels are accepted and the 257th is refused. The limit
// also bounds the later recursive walks over the same tree.
bool Parser::ParseFrame(FrameData* frame, int depth)
{
    if (depth > kMaxFrameDepth)
        return Fail("frames nested deeper than " + std::to_string(kMaxFrameDepth));
    if (!OpenObject(&frame->name))
        return false;
    return ParseMembers([this, frame, depth](Member m, const Token& type, const std::string&) {
        // References inside a frame are accepted but have no effect.
        if (m == Member::Reference)
            return true;
        // A second matrix in the same frame replaces the first.
        if (type.text == "FrameTransformMatrix")
            return ParseFrameTransform(frame);
        if (type.text == "Mesh")
            return ParseMesh(&frame->meshes.emplace_back());
        // Parsing the child adds only to the child's own vectors, so the reference from
        // emplace_back stays valid until it returns.
        if (type.text == "Frame")
            return ParseFrame(&frame->children.emplace_back(), depth + 1);
        return SkipObject();
    });
}

bool Parser::ParseFrameTransform(FrameData* frame)
{
    return OpenObject(nullptr) && ReadMatrix(&frame->transform) && SkipRemainingChildren();
}

// Vertices and faces come first, in fixed order; the optional members may follow in any order.
// Vertex colours and skin weights can therefore check their indices against the positions as they
// are read, while checks that compare members with the mesh wait for ValidateMesh.
bool Parser::ParseMesh(MeshData* mesh)
{
    uint32_t vertices = 0;
    if (!OpenObject(&mesh->name) || !ReadCount(&vertices, 3, "vertex"))
        return false;
    mesh->positions.resize(vertices);
    for (Vec3& p : mesh->positions)
        if (!ReadVec3(&p))
            return false;
    if (!ReadPolygons(&mesh->faces, "face"))
        return false;
    bool members = ParseMembers([this, mesh](Member m, const Token& type, const std::string&) {
        if (m == Member::Reference)
            return true;
        if (type.text == "MeshNormals")
            return ParseNormals(mesh);
        if (type.text == "MeshTextureCoords")
            return ParseTexcoords(mesh);
        if (type.text == "MeshVertexColors")
            return ParseColors(mesh);
        if (type.text == "MeshMaterialList")
            return ParseMaterialList(mesh);
        if (type.text == "XSkinMeshHeader")
            return ParseSkinHeader(mesh);
        if (type.text == "SkinWeights")
            return ParseSkinWeights(mesh);
        return SkipObject();
    });
    return members && ValidateMesh(mesh);
}

// Normals have their own face list, so a vertex can have a different normal in each face it
// belongs to.
bool Parser::ParseNormals(MeshData* mesh)
{
    uint32_t count = 0;
    if (!OpenObject(nullptr) || !ReadCount(&count, 3, "normal"))
        return false;
    mesh->normals.resize(count);
    for (Vec3& n : mesh->normals)
        if (!ReadVec3(&n))
            return false;
    mesh->hasNormals = true;
    return ReadPolygons(&mesh->normalFaces, "normal face") && SkipRemainingChildren();
}

// One pair per vertex is expected, but the count is compared with the vertices only in
// ValidateMesh.
bool Parser::ParseTexcoords(MeshData* mesh)
{
    uint32_t count = 0;
    if (!OpenObject(nullptr) || !ReadCount(&count, 2, "texture coordinate"))
        return false;
    mesh->texcoords.resize(count);
    for (Vec2& uv : mesh->texcoords)
        if (!ReadFloat(&uv.x) || !ReadFloat(&uv.y))
            return false;
    mesh->hasTexcoords = true;
    return SkipRemainingChildren();
}

bool Parser::ParseColors(MeshData* mesh)
{
    uint32_t count = 0;
    // Five values per entry: the vertex index and four channels.
    if (!OpenObject(nullptr) || !ReadCount(&count, 5, "vertex colour"))
        return false;
    // Entries name their vertices, so the list may be partial or out of order. Vertices it leaves
    // out stay opaque white, and a vertex listed twice takes the later colour.
    mesh->colors.assign(mesh->positions.size(), 0xFFFFFFFFu);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        ColorRGBA c;
        if (!ReadUint(&index) || !ReadFloat(&c.r) || !ReadFloat(&c.g) || !ReadFloat(&c.b) || !ReadFloat(&c.a))
            return false;
        // Must precede the store below, as the index comes straight from the file.
        if (index >= mesh->positions.size())
            return Fail("vertex colour index " + std::to_string(index) + " out of range ("
                + std::to_string(mesh->positions.size()) + " vertices)");
        mesh->colors[index] = PackColor(c.r, c.g, c.b, c.a);
    }
    mesh->hasColors = true;
    return SkipRemainingChildren();
}

// Reads the declared material count, one index per face, then the materials themselves, inline or
// by reference. Indices are checked against the declared count before any material has been seen;
// the comparison at the end, which requires exactly that many materials, is what makes the early
// check hold.
bool Parser::ParseMaterialList(MeshData* mesh)
{
    uint32_t materials = 0;
    uint32_t indices = 0;
    if (!OpenObject(nullptr) || !ReadCount(&materials, 1, "material")
        || !ReadCount(&indices, 1, "face material"))
        return false;
    mesh->hasMaterialList = true;
    mesh->faceMaterials.resize(indices);
    for (uint32_t& m : mesh->faceMaterials) {
        if (!ReadUint(&m))
            return false;
        if (m >= materials)
            return Fail("face material " + std::to_string(m) + " out of range (" + std::to_string(materials)
                + " materials)");
    }
    bool members = ParseMembers([this, mesh](Member m, const Token& type, const std::string& reference) {
        if (m == Member::Reference) {
            // A reference by GUID alone arrives as an empty name and is refused here, since
            // unnamed materials are never put in the map.
            auto found = namedMaterials_.find(reference);
            if (found == namedMaterials_.end())
                return Fail("unknown material \"" + reference + "\"");
            // The list gets its own copy, so meshes that refer to one material do not share it.
            mesh->materials.push_back(found->second);
            return true;
        }
        // Inline materials are not added to namedMaterials_, so a later list cannot refer to them,
        // even by name.
        if (type.text == "Material")
            return ParseMaterial(&mesh->materials.emplace_back());
        return SkipObject();
    });
    if (!members)
        return false;
    if (mesh->materials.size() != materials)
        return Fail("material list names " + std::to_string(materials) + " materials but gives "
            + std::to_string(mesh->materials.size()));
    return true;
}

// Used for top-level and inline materials alike. Eleven numbers come in fixed order: diffuse with
// alpha, power, then specular and emissive without alpha, whose alpha members keep their initial
// values.
bool Parser::ParseMaterial(MaterialData* material)
{
    ColorRGBA& d = material->diffuse;
    ColorRGBA& s = material->specular;
    ColorRGBA& e = material->emissive;
    if (!OpenObject(&material->name) || !ReadFloat(&d.r) || !ReadFloat(&d.g) || !ReadFloat(&d.b)
        || !ReadFloat(&d.a) || !ReadFloat(&material->power) || !ReadFloat(&s.r) || !ReadFloat(&s.g)
        || !ReadFloat(&s.b) || !ReadFloat(&e.r) || !ReadFloat(&e.g) || !ReadFloat(&e.b))
        return false;
    return ParseMembers([this, material](Member m, const Token& type, const std::string&) {
        if (m == Member::Reference)
            return true;
        if (type.text == "TextureFilename" || type.text == "TextureFileName")
            return ParseTextureFilename(material);
        return SkipObject();
    });
}

bool Parser::ParseTextureFilename(MaterialData* material)
{
    std::string name;
    if (!OpenObject(nullptr) || !ReadString(&name) || !SkipRemainingChildren())
        return false;
    // An overlong name costs only the texture, not the file. The test comes after the object has
    // been read to its closing brace, so returning true leaves the cursor at the next member.
    if (name.size() > kMaxTextureNameBytes) {
        std::fprintf(stderr,
            "xfile: line %d: texture name of %zu bytes is too long; material left untextured\n", line_,
            name.size());
        return true;
    }
    material->textureFilename = name;
    return true;
}

bool Parser::ParseSkinHeader(MeshData* mesh)
{
    SkinHeaderData h;
    if (!OpenObject(nullptr) || !ReadUint(&h.maxWeightsPerVertex) || !ReadUint(&h.maxWeightsPerFace)
        || !ReadUint(&h.bones))
        return false;
    // Stored only after all three values were read. They are kept as the file gives them, without
    // being checked against the skin weights that follow.
    mesh->skinHeader = h;
    return SkipRemainingChildren();
}

// Each object describes one bone: all vertex indices, then all weights, then the offset matrix.
// Entries pair up by position, so a count of 2 followed by 3, 7, 0.5, 1.0 gives vertex 3 weight
// 0.5 and vertex 7 weight 1.0.
bool Parser::ParseSkinWeights(MeshData* mesh)
{
    SkinWeightsData w;
    uint32_t count = 0;
    if (!OpenObject(nullptr) || !ReadString(&w.boneName) || !ReadCount(&count, 2, "skin weight"))
        return false;
    w.vertices.resize(count);
    w.weights.resize(count);
    for (uint32_t& v : w.vertices) {
        if (!ReadUint(&v))
            return false;
        if (v >= mesh->positions.size())
            return Fail("skin weight vertex " + std::to_string(v) + " out of range ("
                + std::to_string(mesh->positions.size()) + " vertices)");
    }
    for (float& f : w.weights)
        if (!ReadFloat(&f))
            return false;
    if (!ReadMatrix(&w.offset) || !SkipRemainingChildren())
        return false;
    // Added only when complete, and moved to spare a copy of both arrays.
    mesh->skinWeights.push_back(std::move(w));
    return true;
}

// Makes the checks that need the whole mesh. Once it returns true, code that uses the mesh can
// index positions and normals by the face lists without testing again.
bool Parser::ValidateMesh(MeshData* mesh)
{
    const uint32_t vertices = static_cast<uint32_t>(mesh->positions.size());
    const uint32_t faces = static_cast<uint32_t>(mesh->faces.sizes.size());
    for (uint32_t index : mesh->faces.indices)
        if (index >= vertices)
            return Fail("mesh \"" + mesh->name + "\": vertex index " + std::to_string(index)
                + " out of range (" + std::to_string(vertices) + " vertices)");
    if (mesh->hasNormals) {
        // Compares the lists size by size, not just their totals: {4, 3} against {3, 4} is refused
        // although both hold seven corners. This lets one position in the two flat index lists
        // mean the same corner of the same face.
        if (mesh->normalFaces.sizes != mesh->faces.sizes)
            return Fail("mesh \"" + mesh->name + "\": normal faces do not match the faces");
        for (uint32_t index : mesh->normalFaces.indices)
            if (index >= mesh->normals.size())
                return Fail("mesh \"" + mesh->name + "\": normal index " + std::to_string(index)
                    + " out of range (" + std::to_string(mesh->normals.size()) + " normals)");
    }
    if (mesh->hasTexcoords && mesh->texcoords.size() != vertices)
        return Fail("mesh \"" + mesh->name + "\": " + std::to_string(mesh->texcoords.size())
            + " texture coordinates for " + std::to_string(vertices) + " vertices");
    if (mesh->hasMaterialList) {
        // A list with a single index applies it to every face.
        if (mesh->faceMaterials.size() == 1)
            mesh->faceMaterials.assign(faces, mesh->faceMaterials[0]);
        if (mesh->faceMaterials.size() != faces)
            return Fail("mesh \"" + mesh->name + "\": " + std::to_string(mesh->faceMaterials.size())
                + " face materials for " + std::to_string(faces) + " faces");
    }
    for (const SkinWeightsData& w : mesh->skinWeights)
        if (w.boneName.empty())
            return Fail("mesh \"" + mesh->name + "\": skin weights without a bone name");
    return true;
}

bool Parser::ParseAnimationSet(AnimationSetData* set)
{
    if (!OpenObject(&set->name))
        return false;
    return ParseMembers([this, set](Member m, const Token& type, const std::string&) {
        if (m == Member::Reference)
            return true;
        if (type.text == "Animation")
            return ParseAnimation(&set->animations.emplace_back());
        return SkipObject();
    });
}

// Gathers the keys for one frame. The frame reference may stand before or after the keys, so its
// absence is tested only once the object is closed; with several references the last one wins.
bool Parser::ParseAnimation(AnimationData* animation)
{
    if (!OpenObject(nullptr))
        return false;
    bool members = ParseMembers([this, animation](Member m, const Token& type, const std::string& reference) {
        if (m == Member::Reference) {
            animation->frameName = reference;
            return true;
        }
        if (type.text == "AnimationKey")
            return ParseAnimationKey(animation);
        return SkipObject();
    });
    if (!members)
        return false;
    if (animation->frameName.empty())
        return Fail("animation without a frame reference");
    // Sorted at the end because several AnimationKey objects may add to the same list.
    SortKeys(&animation->scaleKeys);
    SortKeys(&animation->rotationKeys);
    SortKeys(&animation->translationKeys);
    return true;
}

bool Parser::ParseAnimationKey(AnimationData* animation)
{
    // Indexed by key type: 0 is rotation, 1 scale, 2 translation, and 3 and 4 are whole matrices.
    static constexpr uint32_t kValuesPerType[] = { 4, 3, 3, 16, 16 };
    uint32_t keyType = 0;
    uint32_t keys = 0;
    if (!OpenObject(nullptr) || !ReadUint(&keyType))
        return false;
    // Must come before the table lookup, which has entries for 0 to 4 only.
    if (keyType > 4)
        return Fail("unknown animation key type " + std::to_string(keyType));
    const uint32_t values = kValuesPerType[keyType];
    // Each key also carries its time and its own value count, hence the 2. A rotation key takes 6
    // values, so 100 of them need at least 600 bytes.
    if (!ReadCount(&keys, 2 + values, "animation key"))
        return false;
    // Matrix keys feed all three lists, so types 3 and 4 reserve room in each. The existing size
    // is added because an earlier AnimationKey object may already have filled part of a list.
    if (keyType == 0 || keyType >= 3)
        animation->rotationKeys.reserve(animation->rotationKeys.size() + keys);
    if (keyType == 1 || keyType >= 3)
        animation->scaleKeys.reserve(animation->scaleKeys.size() + keys);
    if (keyType >= 2)
        animation->translationKeys.reserve(animation->translationKeys.size() + keys);
    for (uint32_t i = 0; i < keys; ++i) {
        uint32_t time = 0;
        uint32_t count = 0;
        float v[16];
        if (!ReadUint(&time) || !ReadUint(&count))
            return false;
        // Every key repeats its value count. A different number would shift all later reads, so it
        // is refused before any value is read.
        if (count != values)
            return Fail("animation key of type " + std::to_string(keyType) + " with " + std::to_string(count)
                + " values");
        for (uint32_t k = 0; k < values; ++k)
            if (!ReadFloat(&v[k]))
                return false;
        switch (keyType) {
        case 0: // stored w, x, y, z
            // The first value moves to the end, because the quaternion here takes its w last.
            animation->rotationKeys.push_back({ time, QuaternionNormalize({ v[1], v[2], v[3], v[0] }) });
            break;
        case 1:
            animation->scaleKeys.push_back({ time, { v[0], v[1], v[2] } });
            break;
        case 2:
            animation->translationKeys.push_back({ time, { v[0], v[1], v[2] } });
            break;
        // A matrix key is split into scale, rotation and translation keys of the same time, so
        // later code has only these three kinds to handle.
        default: {
            Matrix m;
            std::copy(v, v + 16, m.data());
            Decomposed d;
            MatrixDecompose(m, &d);
            animation->scaleKeys.push_back({ time, d.scale });
            animation->rotationKeys.push_back({ time, d.rotation });
            animation->translationKeys.push_back({ time, d.translation });
            break;
        }
        }
    }
    return SkipRemainingChildren();
}

bool Parser::ParseTicks(Document* doc)
{
    uint32_t ticks = 0;
    if (!OpenObject(nullptr) || !ReadUint(&ticks))
        return false;
    // Key times are counted in ticks, so a rate of zero would give them no length in seconds.
    if (ticks == 0)
        return Fail("AnimTicksPerSecond of 0");
    doc->ticksPerSecond = ticks;
    return SkipRemainingChildren();
}

} // namespace

// A refused header leaves *out untouched, while a failure further on leaves in it whatever was
// read up to that point; callers should use the document only after a true return.
bool ParseDocument(const void* data, size_t size, Document* out, std::string* error)
{
    error->clear();
    const char* bytes = static_cast<const char*>(data);
    if (!CheckTextHeader(bytes, size, error))
        return false;
    *out = Document();
    // The header check has to come first: with fewer than 16 bytes the subtraction would wrap to a
    // huge size.
    Parser parser(bytes + kHeaderSize, size - kHeaderSize, error);
    return parser.ParseFile(out);
}

} // namespace dx::xfile
