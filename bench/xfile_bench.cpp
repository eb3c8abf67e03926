// Loading the demo player model (model/jus/jus.x as the build writes it) the way a skinned model
// is loaded: the frame tree with its controller, the conversion of each skinned mesh for
// indexed blending, and the whole-file mesh. Target: 5 ms or less for all of it, and at
// least twice as fast as a general importer reading the same bytes in the same run.
#include "platform/d3dx/xfile_loader.h"

#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr uint32_t kPaletteSize = 26;

// The generated model lies in the build folder's gen/, next to bench/ where this runs.
std::string ReadPlayerModel()
{
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path model = exe.parent_path().parent_path() / "gen" / "model" / "jus" / "jus.x";
    std::ifstream in(model, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string& PlayerModel()
{
    static const std::string text = ReadPlayerModel();
    return text;
}

// The player model with a space after every comma outside strings. Assimp 5.2's text reader
// takes the comma of "1,0" as a decimal mark (it reads 1.0 and loses a value), so both
// loaders get these bytes in the comparison; the space changes nothing for ours.
std::string SpacedAfterCommas(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), ',')));
    bool inString = false;
    for (char c : text) {
        out += c;
        if (c == '"')
            inString = !inString;
        else if (c == ',' && !inString)
            out += ' ';
    }
    return out;
}

const std::string& ComparedModel()
{
    static const std::string text = SpacedAfterCommas(PlayerModel());
    return text;
}

bool Ready(benchmark::State& state)
{
    if (!PlayerModel().empty())
        return true;
    state.SkipWithError("gen/model/jus/jus.x is missing: build the demo_models target first");
    return false;
}

// Each skinned mesh of the tree converted as the model data does it, palette capped at 26.
bool ConvertSkinnedMeshes(const dx::Frame* frame)
{
    for (; frame; frame = frame->sibling) {
        for (const dx::MeshContainer* c = frame->meshContainer; c; c = c->next) {
            if (!c->skinInfo)
                continue;
            dx::SkinInfo::BlendedMesh blended;
            const uint32_t palette = std::min(c->skinInfo->GetNumBones(), kPaletteSize);
            if (gpu::Failed(c->skinInfo->ConvertToIndexedBlendedMesh(
                    *c->meshData.mesh, dx::kMeshManaged | dx::kMeshOptVertexCache, palette, &blended)))
                return false;
            benchmark::DoNotOptimize(blended.mesh);
        }
        if (!ConvertSkinnedMeshes(frame->firstChild))
            return false;
    }
    return true;
}

// Our side, the CPU work of a skinned model's load (the upload to the device is left out, as
// the importer has none): parse the file into frames, meshes (polygons fanned into 16-bit
// indexed triangles, vertices split where normals differ, adjacency), skin weights and
// animation sets with their controller; take the bind-pose bounding sphere; convert each
// skinned mesh for indexed blending (four strongest weights, faces grouped into bone palettes
// of 26); then build the whole-file mesh from the same parse. Everything is freed.
bool LoadLikeTheGame(const std::string& text)
{
    dx::xfile::Document document;
    if (gpu::Failed(dx::ParseXInMemory(text.data(), text.size(), &document)))
        return false;
    dx::PlainAllocateHierarchy allocator;
    dx::Frame* root = nullptr;
    std::unique_ptr<dx::AnimationController> controller;
    if (gpu::Failed(dx::BuildMeshHierarchy(document, dx::kMeshManaged, &allocator, &root, &controller)))
        return false;
    dx::Vec3 centre;
    float radius = 0.0f;
    dx::FrameCalculateBoundingSphere(root, &centre, &radius);
    benchmark::DoNotOptimize(radius);
    const bool converted = ConvertSkinnedMeshes(root);
    dx::FrameDestroy(root, &allocator);
    std::shared_ptr<dx::Mesh> mesh;
    std::vector<dx::XMaterial> materials;
    const bool whole = !gpu::Failed(dx::BuildWholeMesh(document, dx::kMeshManaged, &mesh, &materials));
    benchmark::DoNotOptimize(mesh);
    return converted && whole;
}

void LoadSkinnedModel(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string& text = PlayerModel();
    for (auto _ : state)
        if (!LoadLikeTheGame(text)) {
            state.SkipWithError("the player model did not load");
            return;
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(LoadSkinnedModel)->Unit(benchmark::kMillisecond);

// Assimp's side: one parse of the same bytes into its scene (nodes, meshes, bones with their
// weights, materials, animations; its X reader also converts to right-handed coordinates and
// flips the winding), followed by the post-processing steps given. Triangulate alone gives
// unindexed triangles; the full set adds what our side does besides: joined identical
// vertices (an indexed mesh), at most four weights a vertex and meshes split to 26 bones.
// Ours alone builds adjacency and the bounding sphere; Assimp alone
// changes the handedness.
constexpr unsigned kAssimpTriangulate = aiProcess_Triangulate;
constexpr unsigned kAssimpLikeOurs = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices
    | aiProcess_LimitBoneWeights | aiProcess_SplitByBoneCount;

void ImportWithAssimp(Assimp::Importer& importer, const std::string& text, unsigned steps)
{
    benchmark::DoNotOptimize(importer.ReadFileFromMemory(text.data(), text.size(), steps, "x"));
    importer.FreeScene();
}

template <typename Work> double SecondsOf(const Work& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both loaders in turn each iteration, on the same bytes; the reported time is ours, the
// counters give both means and how many times ours fits into Assimp's. Each side is checked
// once before timing, so a failure names its cause.
void PlayerModelVersusAssimp(benchmark::State& state, unsigned steps)
{
    if (!Ready(state))
        return;
    const std::string& text = ComparedModel();
    if (!LoadLikeTheGame(text)) {
        state.SkipWithError("the player model did not load");
        return;
    }
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    importer.SetPropertyInteger(AI_CONFIG_PP_SBBC_MAX_BONES, static_cast<int>(kPaletteSize));
    if (!importer.ReadFileFromMemory(text.data(), text.size(), steps, "x")) {
        state.SkipWithError(importer.GetErrorString());
        return;
    }
    importer.FreeScene();
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : state) {
        const double our = SecondsOf([&] { benchmark::DoNotOptimize(LoadLikeTheGame(text)); });
        theirs += SecondsOf([&] { ImportWithAssimp(importer, text, steps); });
        ours += our;
        state.SetIterationTime(our);
    }
    state.counters["ours_ms"] = benchmark::Counter(ours * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["assimp_ms"] = benchmark::Counter(theirs * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["assimp_over_ours"] = ours > 0.0 ? theirs / ours : 0.0;
}
BENCHMARK_CAPTURE(PlayerModelVersusAssimp, triangulate, kAssimpTriangulate)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlayerModelVersusAssimp, like_ours, kAssimpLikeOurs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void AdvancePlayerAnimation(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string& text = PlayerModel();
    dx::PlainAllocateHierarchy allocator;
    dx::Frame* root = nullptr;
    std::unique_ptr<dx::AnimationController> controller;
    dx::LoadMeshHierarchyFromXInMemory(
        text.data(), text.size(), dx::kMeshManaged, &allocator, &root, &controller);
    controller->SetTrackAnimationSet(1, controller->GetAnimationSet(1));
    controller->SetTrackEnable(1, true);
    controller->SetTrackWeight(1, 0.5f);
    for (auto _ : state)
        controller->AdvanceTime(1.0 / 60.0);
    controller.reset();
    dx::FrameDestroy(root, &allocator);
}
BENCHMARK(AdvancePlayerAnimation)->Unit(benchmark::kMicrosecond);

} // namespace
