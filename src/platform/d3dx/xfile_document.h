#pragma once

#include "platform/d3dx/animation_quaternion.h"
#include "platform/d3dx/math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The contents of a text X file as written, before any mesh is built: the data objects the
// loaders use, with their counts already checked against the arrays that follow them.
namespace dx::xfile {

struct ColorRGBA {
    float r = 0, g = 0, b = 0, a = 0;
};

struct MaterialData {
    std::string name;
    ColorRGBA diffuse;
    float power = 0;
    ColorRGBA specular; // alpha 0
    ColorRGBA emissive; // alpha 0
    std::string textureFilename;
};

// Polygons as index lists: polygon i has sizes[i] indices, stored one after the other.
struct PolygonList {
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> indices;
};

struct SkinWeightsData {
    std::string boneName;
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
    Matrix offset = Matrix::Identity();
};

struct SkinHeaderData {
    uint32_t maxWeightsPerVertex = 0;
    uint32_t maxWeightsPerFace = 0;
    uint32_t bones = 0;
};

struct MeshData {
    std::string name;
    std::vector<Vec3> positions;
    PolygonList faces;
    bool hasNormals = false;
    std::vector<Vec3> normals;
    PolygonList normalFaces;
    bool hasTexcoords = false;
    std::vector<Vec2> texcoords;
    bool hasColors = false;
    std::vector<uint32_t> colors; // per vertex, 0xAARRGGBB; white where the file gives none
    bool hasMaterialList = false;
    std::vector<uint32_t> faceMaterials; // one per polygon
    std::vector<MaterialData> materials;
    std::optional<SkinHeaderData> skinHeader;
    std::vector<SkinWeightsData> skinWeights;
};

struct FrameData {
    std::string name; // empty for an unnamed frame
    Matrix transform = Matrix::Identity();
    std::vector<MeshData> meshes;
    std::vector<FrameData> children;
};

template <typename T> struct Key {
    uint32_t time = 0;
    T value;
};

struct AnimationData {
    std::string frameName;
    std::vector<Key<Vec3>> scaleKeys;
    std::vector<Key<Quaternion>> rotationKeys;
    std::vector<Key<Vec3>> translationKeys;
};

struct AnimationSetData {
    std::string name;
    std::vector<AnimationData> animations;
};

inline constexpr uint32_t kDefaultTicksPerSecond = 4800;

struct Document {
    // Top-level frames in file order; a mesh written outside any frame gets an unnamed frame of
    // its own at its place in the file.
    std::vector<FrameData> frames;
    std::vector<AnimationSetData> animationSets;
    uint32_t ticksPerSecond = kDefaultTicksPerSecond;
};

// Parses a whole text X file. On failure returns false and puts a reason with its line into
// *error; *out is then unspecified.
bool ParseDocument(const void* data, size_t size, Document* out, std::string* error);

// Texture file names are kept only when they fit a texture handle's name with its terminator.
inline constexpr size_t kMaxTextureNameBytes = 127;

} // namespace dx::xfile
