/*
 * Feeds hand-written X file texts to the parser and the two loaders, and pins down which files are
 * refused, for what reason, and what a good file turns into. Most tests parse into a document and
 * inspect its frames, meshes and animation sets directly; the loaders are used where allocator
 * calls or returned pointers matter. Refusals are a table of texts run through one parameterised
 * body. The other tests cut a whole file at each length or check names, materials, ticks and frame
 * order in small files.
 */
#include "platform/d3dx/xfile_document.h"
#include "platform/d3dx/xfile_loader.h"
#include "xfile_test_fixtures.h"

#include <gtest/gtest.h>

namespace {

using xfixture::kHeader;

bool Parse(const std::string& text, dx::xfile::Document* doc, std::string* error)
{
    return dx::xfile::ParseDocument(text.data(), text.size(), doc, error);
}

// A mesh body of three vertices (indices 0 to 2) and one face. It ends with the ';;' that closes
// the face list, so a nested object can be appended directly. The cases below rely on these
// counts: two texture coordinates are wrong only because there are three vertices.
const char kTriangle[] = "3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;";

// One refused file: the label names the test case, and reasonPart is a piece of the error that the
// parser must report.
struct BadFile {
    const char* label;
    std::string text;
    const char* reasonPart;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadFile's namespace.
// Without it a failure would dump the raw bytes of the struct.
void PrintTo(const BadFile& bad, std::ostream* os)
{
    *os << bad.label;
}

class XFileRejects : public ::testing::TestWithParam<BadFile> { };

// Each text goes through the parser, the hierarchy loader and the mesh loader, since all three
// must refuse it.
TEST_P(XFileRejects, WithAReasonAndWithoutTouchingTheAllocator)
{
    const BadFile& bad = GetParam();
    dx::xfile::Document doc;
    std::string error;
    EXPECT_FALSE(Parse(bad.text, &doc, &error));
    // Only a part of the message is matched, so that the case fails if the file is refused for
    // some other reason than the intended one.
    EXPECT_NE(error.find(bad.reasonPart), std::string::npos) << error;

    // Zero frames created shows that the refusal came before the first frame was asked for, so the
    // caller has nothing to destroy.
    xfixture::LoadedHierarchy h(bad.text);
    EXPECT_TRUE(gpu::Failed(h.result));
    EXPECT_EQ(h.root, nullptr);
    EXPECT_EQ(h.allocator.framesCreated, 0);

    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    EXPECT_TRUE(gpu::Failed(dx::LoadMeshFromXInMemory(
        bad.text.data(), bad.text.size(), dx::kMeshManaged, &mesh, &materials, bad.label)));
    EXPECT_FALSE(mesh);
}

// Wraps a mesh body in a frame and closes both braces. A body that stops early therefore meets a
// '}' where more data is due, which is how the truncated vertices case gets "number expected" and
// not an end-of-file error.
std::string Mesh(const std::string& body)
{
    return std::string(kHeader) + "Frame F { Mesh M { " + body + " } }";
}

// Counts and indices are mostly wrong by the smallest step: vertex index 3 with three vertices, or
// face material 1 with one material. The huge count, 4000000000, still fits in 32 bits, so it must
// be refused for the data it would need and not as a bad number.
INSTANTIATE_TEST_SUITE_P(Malformed, XFileRejects,
    ::testing::Values(BadFile { "empty", "", "header" },
        BadFile { "binary", "xof 0303bin 0032", "text X format" },
        BadFile { "version", "xof 0201txt 0032", "version" },
        BadFile { "vertex index", Mesh("3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,3;;"), "vertex index 3" },
        BadFile { "truncated vertices", Mesh("3; 0;0;0;, 0;1;0;"), "number expected" },
        BadFile { "huge count", Mesh("4000000000; 0;0;0;;"), "runs past the end" },
        BadFile { "two-corner face", Mesh("3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 2;0,1;;"), "corners" },
        BadFile { "negative count", Mesh("-3; 0;0;0;;"), "non-negative" },
        BadFile { "material id",
            Mesh(std::string(kTriangle)
                + " MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }"),
            "face material 1 out of range" },
        BadFile { "material count",
            Mesh(std::string(kTriangle)
                + " MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }"),
            "names 2 materials but gives 1" },
        BadFile { "face materials",
            Mesh("4; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;; 3; 3;0,1,2;, 3;1,3,2;, 3;0,1,3;; MeshMaterialList { 1; "
                 "2; 0,0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }"),
            "2 face materials for 3 faces" },
        BadFile { "unknown material",
            Mesh(std::string(kTriangle) + " MeshMaterialList { 1; 1; 0;; { Nowhere } }"),
            "unknown material" },
        BadFile { "normal index", Mesh(std::string(kTriangle) + " MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; }"),
            "normal index 1" },
        BadFile { "normal faces", Mesh(std::string(kTriangle) + " MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; }"),
            "normal faces" },
        BadFile { "texcoord count", Mesh(std::string(kTriangle) + " MeshTextureCoords { 2; 0;0;, 1;1;; }"),
            "2 texture coordinates" },
        BadFile { "colour index", Mesh(std::string(kTriangle) + " MeshVertexColors { 1; 7;1;1;1;1;;; }"),
            "colour index 7" },
        BadFile { "skin vertex",
            Mesh(std::string(kTriangle)
                + " SkinWeights { \"B\"; 1; 9; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }"),
            "skin weight vertex 9" },
        BadFile { "unterminated string", Mesh(std::string(kTriangle) + " SkinWeights { \"B; 1; 0; 1.0; }"),
            "malformed" },
        BadFile { "unclosed frame", std::string(kHeader) + "Frame F { Frame G { }", "unexpected end" },
        BadFile { "key values",
            std::string(kHeader)
                + "Frame F {} AnimationSet S { Animation { {F} AnimationKey { 0; 1; 0; 3; 1,0,0;; } } }",
            "with 3 values" },
        BadFile { "key type",
            std::string(kHeader) + "Frame F {} AnimationSet S { Animation { {F} AnimationKey { 7; 0; } } }",
            "key type 7" },
        BadFile { "animation target",
            std::string(kHeader)
                + "Frame F {} AnimationSet S { Animation { AnimationKey { 2; 1; 0; 3; 1,0,0;;; } } }",
            "without a frame" },
        BadFile { "zero ticks", std::string(kHeader) + "AnimTicksPerSecond { 0; } Frame F {}",
            "AnimTicksPerSecond" },
        BadFile { "stray byte", std::string(kHeader) + "Frame F { * }", "malformed" },
        BadFile { "lead byte at the end", std::string(kHeader) + "Frame \x83", "malformed" },
        BadFile { "deep nesting",
            std::string(kHeader) +
                [] {
                    // Opens 300 frames and closes all 300, so the braces balance and only the
                    // depth, above the limit of 256, is wrong.
                    std::string s;
                    for (int i = 0; i < 300; ++i)
                        s += "Frame F" + std::to_string(i) + " {";
                    return s + std::string(300, '}');
                }(),
            "nested deeper than 256" }),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        // GoogleTest does not accept spaces or hyphens in a case name, so "two-corner face"
        // becomes "two_corner_face". Labels must stay distinct after this replacement. The cast is
        // needed because isalnum is undefined for negative char values.
        std::string name = info.param.label;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Loads every proper prefix of a good file, from zero bytes to one short of the end.
TEST(XFileParser, EveryTruncationOfAFileFailsCleanly)
{
    const std::string full = xfixture::HierarchyFile();
    // Cut between the two top-level frames the file is whole, with only the first.
    const size_t firstFrameEnd = full.find("\n}\n") + 2;
    // An index, not a length: a cut keeps this brace only when its length is greater.
    const size_t lastBrace = full.rfind('}');
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        xfixture::CountingAllocator allocator;
        dx::Frame* root = nullptr;
        std::unique_ptr<dx::AnimationController> controller;
        // A copy of exactly that many bytes, so that reading past the end is caught.
        std::vector<char> bytes(full.begin(), full.begin() + length);
        gpu::Result r = dx::LoadMeshHierarchyFromXInMemory(
            bytes.data(), bytes.size(), dx::kMeshManaged, &allocator, &root, &controller);
        // A cut succeeds if it loses only what follows the last brace, or if it ends just after
        // the first frame's brace or the newline behind it.
        const bool whole = length > lastBrace || length == firstFrameEnd || length == firstFrameEnd + 1;
        EXPECT_EQ(gpu::Failed(r), !whole);
        // Runs for failed loads too, so the created and destroyed counts must balance whether or
        // not a hierarchy was returned.
        dx::FrameDestroy(root, &allocator);
        EXPECT_EQ(allocator.framesCreated, allocator.framesDestroyed);
        EXPECT_EQ(allocator.containersCreated, allocator.containersDestroyed);
    }
}

// If a trail byte were taken for a brace, the name would end after 0x83 and the frame's body would
// open in the wrong place. The child frame shows that the real brace is still found. In the
// literal, the '_' also ends the last hex escape; a hex digit there would be swallowed by it.
TEST(XFileParser, NamesKeepShiftJisPairsWhoseTrailByteIsABrace)
{
    // 0x83 0x7B and 0x83 0x7D are katakana whose second bytes read as braces in ASCII.
    const std::string name = "\x83\x7B\x83\x7D_Joint";
    dx::xfile::Document doc;
    std::string error;
    ASSERT_TRUE(Parse(std::string(kHeader) + "Frame " + name + " { Frame Child {} }", &doc, &error)) << error;
    ASSERT_EQ(doc.frames.size(), 1u);
    EXPECT_EQ(doc.frames[0].name, name);
    ASSERT_EQ(doc.frames[0].children.size(), 1u);
}

TEST(XFileParser, SkipsUnknownObjectsAndAppliesASingleMaterialIndexToEveryFace)
{
    // The material list gives one index for two faces, which is accepted, while two indices for
    // three faces are refused above. The material is defined at the top level and only referred to
    // by name inside the mesh.
    const std::string text = std::string(kHeader) + R"(
Header { 1; 0; 1; }
Material Shared { 0.5;0.5;0.5;1;; 1; 0;0;0;; 0;0;0;; TextureFilename { "a\\b.png"; } }
Frame F {
  Mesh {
    4; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;;
    2; 3;0,1,2;, 3;1,3,2;;
    VertexDuplicationIndices { 4; 4; 0, 1, 2, 3; }
    MeshMaterialList { 1; 1; 0;; { Shared } }
  }
}
AnimTicksPerSecond { 30; }
)";
    dx::xfile::Document doc;
    std::string error;
    ASSERT_TRUE(Parse(text, &doc, &error)) << error;
    const dx::xfile::MeshData& mesh = doc.frames.at(0).meshes.at(0);
    EXPECT_EQ(mesh.faceMaterials, (std::vector<uint32_t> { 0, 0 }));
    ASSERT_EQ(mesh.materials.size(), 1u);
    // The raw string puts two backslashes in the file and this literal also stands for two, so the
    // name is kept as written, without unescaping.
    EXPECT_EQ(mesh.materials[0].textureFilename, "a\\\\b.png");
    EXPECT_EQ(doc.ticksPerSecond, 30u);
}

// The sets are in reverse alphabetical order, so sorting them by name would fail the test. The
// text has no AnimTicksPerSecond, which leaves the default in force.
TEST(XFileParser, TicksDefaultTo4800AndSetsKeepFileOrder)
{
    const std::string text = std::string(kHeader) + R"(
Frame F {}
AnimationSet Walk { Animation { {F} AnimationKey { 2; 2; 0;3;0,0,0;;, 9600;3;1,0,0;;; } } }
AnimationSet Idle { Animation { {F} AnimationKey { 2; 1; 4800;3;0,0,0;;; } } }
)";
    dx::xfile::Document doc;
    std::string error;
    ASSERT_TRUE(Parse(text, &doc, &error)) << error;
    EXPECT_EQ(doc.ticksPerSecond, 4800u);
    ASSERT_EQ(doc.animationSets.size(), 2u);
    EXPECT_EQ(doc.animationSets[0].name, "Walk");
    EXPECT_EQ(doc.animationSets[1].name, "Idle");
}

// The limit is inclusive: a name of exactly kMaxTextureNameBytes is kept, and one byte more drops
// the name without refusing the file.
TEST(XFileParser, ATooLongTextureNameLeavesTheMaterialUntextured)
{
    const std::string longName(dx::xfile::kMaxTextureNameBytes + 1, 't');
    const std::string fits(dx::xfile::kMaxTextureNameBytes, 'f');
    auto file = [&](const std::string& name) {
        return Mesh(std::string(kTriangle)
            + " MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \""
            + name + "\"; } } }");
    };
    dx::xfile::Document doc;
    std::string error;
    ASSERT_TRUE(Parse(file(longName), &doc, &error)) << error;
    EXPECT_EQ(doc.frames[0].meshes[0].materials[0].textureFilename, "");
    // Parses into the document already filled above. Reading the new name from frames[0] requires
    // that the earlier content was replaced, not added to.
    ASSERT_TRUE(Parse(file(fits), &doc, &error)) << error;
    EXPECT_EQ(doc.frames[0].meshes[0].materials[0].textureFilename, fits);
}

// The frame made for the loose mesh takes the mesh's place in file order, between A and B, and
// does not borrow its name.
TEST(XFileParser, AMeshOutsideAnyFrameGetsAnUnnamedFrame)
{
    const std::string text = std::string(kHeader) + "Frame A {} Mesh Loose { " + kTriangle + " } Frame B {}";
    dx::xfile::Document doc;
    std::string error;
    ASSERT_TRUE(Parse(text, &doc, &error));
    ASSERT_EQ(doc.frames.size(), 3u);
    EXPECT_EQ(doc.frames[1].name, "");
    EXPECT_EQ(doc.frames[1].meshes.at(0).name, "Loose");

    // Unnamed objects reach the allocator without a name.
    xfixture::LoadedHierarchy h(std::string(kHeader) + "Frame A {} Mesh { " + kTriangle + " } Frame B {}");
    ASSERT_EQ(h.result, gpu::kOk);
    // A mesh is created right after its own frame and before the next one.
    const std::vector<std::string> expected { "frame A", "frame (null)", "mesh (null)", "frame B" };
    EXPECT_EQ(h.allocator.creationOrder, expected);
    // Top-level frames are chained as siblings from the root: A, the unnamed frame, then B.
    EXPECT_EQ(h.root->sibling->sibling->name, "B");
}

} // namespace
