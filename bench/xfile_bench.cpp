// Loading the demo player model (model/jus.x as the build writes it) the way a skinned model
// is loaded: the frame tree with its controller, the whole-file mesh, and the conversion of
// its skinned mesh for indexed blending. Target: 5 ms or less for all three.
#include "platform/d3dx/xfile_loader.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The generated model lies in the build folder's gen/, next to bench/ where this runs.
std::string ReadPlayerModel()
{
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path model = exe.parent_path().parent_path() / "gen" / "model" / "jus.x";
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

bool Ready(benchmark::State& state)
{
    if (!PlayerModel().empty())
        return true;
    state.SkipWithError("gen/model/jus.x is missing: build the demo_models target first");
    return false;
}

void LoadSkinnedModel(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const std::string& text = PlayerModel();
    dx::PlainAllocateHierarchy allocator;
    for (auto _ : state) {
        dx::Frame* root = nullptr;
        std::unique_ptr<dx::AnimationController> controller;
        dx::LoadMeshHierarchyFromXInMemory(
            text.data(), text.size(), dx::kMeshManaged, &allocator, &root, &controller);
        for (dx::Frame* f = root; f; f = f->sibling)
            for (dx::MeshContainer* c = f->meshContainer; c; c = c->next)
                if (c->skinInfo) {
                    dx::SkinInfo::BlendedMesh blended;
                    c->skinInfo->ConvertToIndexedBlendedMesh(
                        *c->meshData.mesh, dx::kMeshManaged, 26, &blended);
                    benchmark::DoNotOptimize(blended.mesh);
                }
        std::shared_ptr<dx::Mesh> mesh;
        std::vector<dx::XMaterial> materials;
        dx::LoadMeshFromXInMemory(text.data(), text.size(), dx::kMeshManaged, &mesh, &materials);
        benchmark::DoNotOptimize(mesh);
        dx::FrameDestroy(root, &allocator);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()) * 2);
}
BENCHMARK(LoadSkinnedModel)->Unit(benchmark::kMillisecond);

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
