// Building X meshes of many corners: dx::BuildMesh (vertex splits, fans, materials, adjacency)
// on a mesh parsed beforehand, and the parse of the same text apart. The meshes are written
// here: a triangle repeated with a normal of its own at every corner (a split at every corner),
// a fan of triangles round one vertex whose open edges all start there, and a real-sized grid
// shaded flat (one normal a quad, as exporters write hard edges). The build's time should grow
// with the corners; a split past what 16-bit indices reach is refused.
#include "platform/d3dx/mesh_builder.h"
#include "platform/d3dx/xfile_document.h"

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kHeader = "xof 0303txt 0032\n";

// Three vertices and `faces` triangles over them, each corner with a normal of its own.
std::string SplitAtEveryCorner(int faces)
{
    std::string text = std::string(kHeader) + "Mesh SplitAtEveryCorner {\n3; 0;0;0;, 1;0;0;, 0;1;0;;\n";
    text += std::to_string(faces) + ";\n";
    for (int f = 0; f < faces; ++f)
        text += "3;0,1,2;,\n";
    text.back() = ';';
    text += "\nMeshNormals {\n" + std::to_string(faces * 3) + ";\n";
    for (int n = 0; n < faces * 3; ++n)
        text += "0;0;-1;,\n";
    text.back() = ';';
    text += "\n" + std::to_string(faces) + ";\n";
    for (int f = 0; f < faces; ++f)
        text += "3;" + std::to_string(f * 3) + "," + std::to_string(f * 3 + 1) + ","
            + std::to_string(f * 3 + 2) + ";,\n";
    text.back() = ';';
    return text + "\n}\n}\n";
}

// Vertex 0 and a ring of 16,000: triangle k runs from vertex 0 to one of the ring's first half
// and back from one of its second half, so every edge out of vertex 0 stays open.
std::string FanRoundOneVertex(int faces)
{
    constexpr int kHalf = 8000;
    std::string text = std::string(kHeader) + "Mesh FanRoundOneVertex {\n" + std::to_string(2 * kHalf + 1)
        + ";\n0;0;0;,\n";
    for (int v = 0; v < 2 * kHalf; ++v)
        text += std::to_string(v % 97) + ";" + std::to_string(v / 97) + ";1;,\n";
    text.back() = ';';
    text += "\n" + std::to_string(faces) + ";\n";
    for (int k = 0; k < faces; ++k)
        text += "3;0," + std::to_string(1 + k % kHalf) + ","
            + std::to_string(1 + kHalf + (k + k / kHalf) % kHalf) + ";,\n";
    text.back() = ';';
    return text + "\n}\n";
}

// A grid of `side` x `side` quads with one normal each: every inner vertex is split in four.
std::string FlatShadedGrid(int side)
{
    const int row = side + 1;
    std::string text = std::string(kHeader) + "Mesh FlatShadedGrid {\n" + std::to_string(row * row) + ";\n";
    for (int v = 0; v < row * row; ++v)
        text += std::to_string(v % row) + ";" + std::to_string((v * 7) % 5) + ";" + std::to_string(v / row)
            + ";,\n";
    text.back() = ';';
    const int quads = side * side;
    std::string faces = std::to_string(quads) + ";\n";
    std::string normalFaces = faces;
    for (int q = 0; q < quads; ++q) {
        const int v = q / side * row + q % side;
        faces += "4;" + std::to_string(v) + "," + std::to_string(v + row) + "," + std::to_string(v + row + 1)
            + "," + std::to_string(v + 1) + ";,\n";
        const std::string n = std::to_string(q);
        normalFaces += "4;" + n + "," + n + "," + n + "," + n + ";,\n";
    }
    faces.back() = ';';
    normalFaces.back() = ';';
    text += faces + "\nMeshNormals {\n" + std::to_string(quads) + ";\n";
    for (int q = 0; q < quads; ++q)
        text += "0;1;0;,\n";
    text.back() = ';';
    return text + "\n" + normalFaces + "\n}\n}\n";
}

enum Shape { kSplitAtEveryCorner, kFanRoundOneVertex, kFlatShadedGrid };

const std::string& MeshText(Shape shape, int size)
{
    static std::map<std::pair<Shape, int>, std::string> texts;
    std::string& text = texts[{ shape, size }];
    if (text.empty())
        text = shape == kSplitAtEveryCorner ? SplitAtEveryCorner(size)
            : shape == kFanRoundOneVertex   ? FanRoundOneVertex(size)
                                            : FlatShadedGrid(size);
    return text;
}

bool Parse(const std::string& text, dx::xfile::Document* document, benchmark::State& state)
{
    std::string error;
    if (dx::xfile::ParseDocument(text.data(), text.size(), document, &error))
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

void SetFileCounters(benchmark::State& state, const std::string& text, const dx::xfile::MeshData& mesh)
{
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["corners"] = static_cast<double>(mesh.faces.indices.size());
}

// The build of the parsed mesh with everything a hierarchy load makes of it; vertices is 0 for
// a mesh refused for 16-bit indices.
void BuildLargeMesh(benchmark::State& state, Shape shape)
{
    const std::string& text = MeshText(shape, static_cast<int>(state.range(0)));
    dx::xfile::Document document;
    if (!Parse(text, &document, state))
        return;
    const dx::xfile::MeshData& mesh = document.frames.at(0).meshes.at(0);
    uint32_t vertices = 0;
    for (auto _ : state) {
        dx::BuiltMesh built;
        std::string error;
        vertices = dx::BuildMesh(mesh, dx::kMeshManaged, &built, &error) ? built.mesh->GetNumVertices() : 0;
        benchmark::DoNotOptimize(built.adjacency.data());
    }
    SetFileCounters(state, text, mesh);
    state.counters["vertices"] = vertices;
}

// The parse of the same text, for the whole load's time beside the build's.
void ParseLargeMesh(benchmark::State& state, Shape shape)
{
    const std::string& text = MeshText(shape, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        dx::xfile::Document document;
        if (!Parse(text, &document, state))
            return;
        benchmark::DoNotOptimize(document.frames.data());
    }
}

struct Case {
    const char* name;
    Shape shape;
    std::vector<int64_t> sizes;
};

// Each function over each mesh: the split meshes of 65,535 corners (the most that fits) to
// 524,280, the fans of 200,000 and 400,000 triangles, and a grid of 10,000 quads.
bool RegisterLargeMeshBenchmarks()
{
    const Case cases[] = {
        { "split_at_every_corner", kSplitAtEveryCorner, { 21845, 43690, 87380, 174760 } },
        { "fan_round_one_vertex", kFanRoundOneVertex, { 200000, 400000 } },
        { "flat_shaded_grid", kFlatShadedGrid, { 100 } },
    };
    const std::pair<const char*, void (*)(benchmark::State&, Shape)> functions[] = {
        { "BuildLargeMesh", BuildLargeMesh },
        { "ParseLargeMesh", ParseLargeMesh },
    };
    for (const auto& [functionName, function] : functions)
        for (const Case& c : cases)
            benchmark::RegisterBenchmark(
                (std::string(functionName) + "/" + c.name).c_str(), function, c.shape)
                ->ArgsProduct({ c.sizes })
                ->Unit(benchmark::kMillisecond);
    return true;
}
const bool registered = RegisterLargeMeshBenchmarks();

} // namespace
