#pragma once

#include "core/archive.h"
#include "graphics/effect_loader.h"
#include "graphics/ogg_cache.h"
#include "graphics/texture_handle.h"
#include "platform/d3dx/animation_controller.h"
#include "platform/d3dx/mesh.h"
#include "platform/d3dx/mesh_builder.h"
#include "platform/d3dx/xfile_frame.h"
#include "platform/gpu/device.h"
#include "sound/dix_holders.h"
#include "sound/ogg_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr const char* kScreenCaptureName = "__scrCap";
inline constexpr const char* kCopyTextureName = "_copy";
inline constexpr const char* kNowLoadingName = "sys/nowloading.png";
inline constexpr int kGlyphFaceSize = 32;

// The registry of named resources over the graphics manager's slots: handle i always uses
// texture slot i, and slot i's name points at handle i's name while the pair is taken.
// Handle 0 is the screen capture "__scrCap". It also keeps the encoded sound files by name
// until exit.
class cTextureManager {
public:
    // Registers the screen capture on slot 0 and installs the glyph rebuilder of device resets.
    cTextureManager();
    ~cTextureManager();
    cTextureManager(const cTextureManager&) = delete;
    cTextureManager& operator=(const cTextureManager&) = delete;

    // The first handle whose whole name equals `name` (exact, case-sensitive), or null.
    TextureHandle* Find(const char* name);
    // The handle holding `name`, else the archive member loaded into the first free handle;
    // null when the member is missing or cannot be decoded (no handle is taken).
    TextureHandle* Load(const char* name);
    // As Load; a texture it loads keeps the file's bytes instead of its pixels until it is
    // first drawn, for an image loaded long before it shows (the first draw decodes it again).
    TextureHandle* LoadHeldAsFile(const char* name);
    // Index of the first handle without a slot, or -1.
    int FindFreeHandle() const;

    // Slot 0 becomes the 800 x 600 capture target; handle 0 takes it under "__scrCap".
    void RegisterScreenCapture();
    // A copy of a render-target handle (the capture) in the first free handle, named "_copy",
    // with power-of-two sides greater than the source's; texels beyond the source are
    // transparent black. Null when the source has no texture, no handle is free or the
    // texture cannot be made.
    TextureHandle* CopyTexture(TextureHandle* source);
    // The image kept inside the program, as "sys/nowloading.png", in handle `index`; null when
    // that handle or its slot is taken or the image cannot be made.
    TextureHandle* LoadNowLoading(int index);
    // A glyph texture of `character` (CP932) in handle `index`, named by the character; null
    // (nothing registered) when the glyph cannot be made or the handle or its slot is taken.
    TextureHandle* CreateGlyph(
        gpu::Device* device, const char* character, int height, const char* face, int index);

    // Every handle free again and the capture registered anew, for a device made afresh (the
    // slots are not touched).
    void ResetHandles();

    // The cached source of that archive member, read on first use; a closed (silent)
    // source when the member is missing or unreadable.
    Dix::sp<Dix::OggVorbisMemory> LoadOggMemory(const char* name);
    // The cached source of that name, or an empty holder.
    Dix::sp<Dix::OggVorbisMemory> FindOggMemory(const char* name) const;
    void ClearOggCache();

    cOggCache& OggCache() { return oggCache_; }

    TextureHandle handles[kTextureHandleCount];

private:
    TextureHandle* Load(const char* name, bool heldAsFile);
    bool HandleAndSlotFree(int index) const;
    // Handle `index` takes slot `index` (already made) under `name`.
    TextureHandle* Register(int index, const char* name);
    // Renders glyph slot `slot` again from its character, height and face (device resets).
    static bool RebuildGlyphSlot(int slot);

    char glyphFaces_[kTextureHandleCount][kGlyphFaceSize + 1] = {};
    cOggCache oggCache_;
};

cTextureManager& GetTextureManager();

// The handle's texture; null for a null handle or one without a slot.
gpu::Texture* GetHandleTexture(TextureHandle* handle);
// Raises the use count of the handle's slot by one.
void AddTextureRef(TextureHandle* handle);
// Frees the handle and its slot, unless the slot is still in use (use count above 0).
void ReleaseTextureHandle(TextureHandle* handle);
// The target's pixels keep their colour and take the brightness (R + G + B) / 3 of the
// source's pixel at the same place as alpha, over the area both textures cover.
void MakeAlphaFromLuminance(TextureHandle* target, TextureHandle* source);

// Renders one CP932 character into a new height x height A8R8G8B8 texture: white, with the
// glyph's 17 coverage levels as alpha. False, with *out untouched, for the full-width space
// and for anything that cannot be drawn.
bool CreateGlyphTexture(
    gpu::Device* device, gpu::Texture** out, const char* character, int height, const char* face);

// Size in bytes of the member `name` in the current archive; 0 when absent.
std::int32_t GetArchiveEntrySize(const char* name);
// Copies the whole member into `buffer`. False, copying nothing, when the member is missing,
// empty or larger than `capacity`.
bool ReadArchiveFileInto(void* buffer, std::size_t capacity, const char* name);
// The X file `name` of the current archive read whole into `file`; false, with a message on
// stderr, when it is not there.
bool ReadModelFile(const char* name, ArchiveFile& file);
// The X file `name` of the current archive as one mesh with its materials. The reader does
// not use the device: meshes stay on the CPU until the drawing code uploads them.
gpu::Result LoadMeshFromArchive(gpu::Device* device, const char* name, std::shared_ptr<dx::Mesh>* mesh,
    std::vector<dx::XMaterial>* materials);
// The frame tree of the X file `name`, built through `allocator`, with its animation
// controller (null when the file has none).
gpu::Result LoadMeshHierarchyFromArchive(gpu::Device* device, const char* name,
    dx::AllocateHierarchy* allocator, dx::Frame** root, std::unique_ptr<dx::AnimationController>* controller);
