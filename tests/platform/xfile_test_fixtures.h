/*
 * Supplies X file text and a way to load it with creations and destructions counted.
 * LoadedHierarchy hands its own CountingAllocator to the loader and later to FrameDestroy, so one
 * set of counters covers the whole life of a tree. It loads in its constructor, before a caller
 * can set failAtCreation, so a test of failed creations has to call the loader with an allocator
 * of its own.
 */
#pragma once

// Small text X files and a counting allocator shared by the X-file tests.

#include "platform/d3dx/xfile_frame.h"
#include "platform/d3dx/xfile_loader.h"

#include <string>
#include <vector>

namespace xfixture {

// Text format, version 3.3, with 32-bit floats. It has to be the very start of the file.
inline const char kHeader[] = "xof 0303txt 0032\n";

// Frames Root { Body { Arm } Leg } and a second top-level frame, with a quad mesh in Body
// whose two halves have different normals on the shared edge, weighted to Body and Arm.
inline std::string HierarchyFile()
{
    // The lines starting with // and # below are part of the X text, so the parser has to skip
    // them, as it does the template. Vertices 2 and 3 form the shared edge and have weight 0.5
    // from both bones. The offsets undo the frame transforms: Arm stands at (0,2,0) + (1,0,0), so
    // its offset moves by (-1,-2,0).
    return std::string(kHeader) + R"(
template Unused { <11111111-2222-3333-4444-555555555555> DWORD n; }
// A line comment
# and another
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Frame Body {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,2,0,1;; }
    Mesh BodyMesh {
      6;
      0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 2;1;0;, 2;0;0;;
      2;
      4;0,1,2,3;,
      4;3,2,4,5;;
      MeshNormals {
        2;
        0;0;-1;, 0;1;0;;
        2;
        4;0,0,0,0;,
        4;1,1,1,1;;
      }
      MeshTextureCoords { 6; 0;1;, 0;0;, 0.5;0;, 0.5;1;, 1;0;, 1;1;; }
      MeshMaterialList {
        2; 2; 0, 1;;
        Material Skin { 1.0;0.8;0.6;1.0;; 10.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;; TextureFilename { "skin.png"; } }
        Material Cloth { 0.2;0.2;0.9;1.0;; 5.0; 0;0;0;; 0.1;0.1;0.1;; }
      }
      XSkinMeshHeader { 2; 4; 2; }
      SkinWeights { "Body"; 4; 0,1,2,3; 1.0,1.0,0.5,0.5; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-2,0,1;; }
      SkinWeights { "Arm"; 4; 2,3,4,5; 0.5,0.5,1.0,1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, -1,-2,0,1;; }
    }
    Frame Arm {
      FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; }
    }
  }
  Frame Leg {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1;; }
  }
}
Frame Second {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }
  Mesh Plain {
    3; 0;0;0;, 0;1;0;, 1;0;0;;
    1; 3;0,1,2;;
  }
}
)";
}

// Plain frames and containers, counted; can be told to fail the Nth creation.
class CountingAllocator : public dx::PlainAllocateHierarchy {
public:
    int framesCreated = 0;
    int framesDestroyed = 0;
    int containersCreated = 0;
    int containersDestroyed = 0;
    // Counts from zero: 0 fails the first creation, 2 the third, and a negative value none. A
    // failed creation is not counted, so the sum stays put and later attempts fail too.
    int failAtCreation = -1; // counts frames and containers together
    std::vector<std::string> creationOrder;
    std::vector<uint32_t> materialCounts;

    gpu::Result CreateFrame(const char* name, dx::Frame** out) override
    {
        if (ShouldFail())
            return gpu::kOutOfMemory;
        ++framesCreated;
        // Adding a null char pointer to a std::string is undefined, so an unnamed frame gets a
        // substitute text.
        creationOrder.push_back(std::string("frame ") + (name ? name : "(null)"));
        return PlainAllocateHierarchy::CreateFrame(name, out);
    }

    gpu::Result CreateMeshContainer(const char* name, const dx::MeshData& meshData,
        const dx::XMaterial* materials, uint32_t materialCount, const uint32_t* adjacency,
        const std::shared_ptr<dx::SkinInfo>& skinInfo, dx::MeshContainer** out) override
    {
        if (ShouldFail())
            return gpu::kOutOfMemory;
        ++containersCreated;
        creationOrder.push_back(std::string("mesh ") + (name ? name : "(null)"));
        materialCounts.push_back(materialCount);
        return PlainAllocateHierarchy::CreateMeshContainer(
            name, meshData, materials, materialCount, adjacency, skinInfo, out);
    }

    gpu::Result DestroyFrame(dx::Frame* frame) override
    {
        ++framesDestroyed;
        return PlainAllocateHierarchy::DestroyFrame(frame);
    }

    gpu::Result DestroyMeshContainer(dx::MeshContainer* container) override
    {
        ++containersDestroyed;
        return PlainAllocateHierarchy::DestroyMeshContainer(container);
    }

private:
    bool ShouldFail() { return failAtCreation >= 0 && framesCreated + containersCreated == failAtCreation; }
};

// Loads a hierarchy and frees it at the end of the scope.
struct LoadedHierarchy {
    // Declared first, so it is destroyed after the other members.
    CountingAllocator allocator;
    dx::Frame* root = nullptr;
    std::unique_ptr<dx::AnimationController> controller;
    gpu::Result result = gpu::kFail;

    explicit LoadedHierarchy(const std::string& text)
    {
        result = dx::LoadMeshHierarchyFromXInMemory(
            text.data(), text.size(), dx::kMeshManaged, &allocator, &root, &controller, "fixture");
    }
    ~LoadedHierarchy()
    {
        // The controller goes before the frames it may animate. The tree is then freed through the
        // allocator that made it, which keeps the counters comparable.
        controller.reset();
        dx::FrameDestroy(root, &allocator);
    }
};

} // namespace xfixture
