#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "support/temp_dir.h"

#include <stb_image_write.h>

namespace graphicstest {

using Member = std::pair<std::string, std::vector<unsigned char>>;

// The bytes of a resource archive holding the members in order.
inline std::vector<unsigned char> ArchiveBytes(const std::vector<Member>& members)
{
    std::vector<unsigned char> out;
    auto put32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>((uint32_t(v) >> (8 * i)) & 0xFF));
    };
    int32_t dataBase = 8 + 136 * static_cast<int32_t>(members.size());
    put32(static_cast<int32_t>(members.size()));
    put32(dataBase);
    int32_t offset = 0;
    for (const auto& [name, bytes] : members) {
        put32(static_cast<int32_t>(bytes.size()));
        put32(offset);
        char field[128] = {};
        std::strncpy(field, name.c_str(), 127);
        out.insert(out.end(), field, field + 128);
        offset += static_cast<int32_t>(bytes.size());
    }
    for (const auto& m : members)
        out.insert(out.end(), m.second.begin(), m.second.end());
    return out;
}

inline std::vector<unsigned char> Bytes(const std::string& s)
{
    return { s.begin(), s.end() };
}

// The text of one of the game's effect files.
inline std::vector<unsigned char> EffectFile(const std::string& name)
{
    std::ifstream in(std::string(VALNERIA_SOURCE_DIR) + "/assets/effect/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Bytes(text.str());
}

// The four start-up effect files as archive members.
inline std::vector<Member> StartupEffects()
{
    std::vector<Member> m;
    for (const char* f : { "psprite.fx", "basic.fx", "psprite2.fx", "mesh.fx" })
        m.push_back({ std::string("effect/") + f, EffectFile(f) });
    return m;
}

// The start-up effects followed by the other members.
inline std::vector<Member> WithStartupEffects(const std::vector<Member>& others)
{
    std::vector<Member> members = StartupEffects();
    members.insert(members.end(), others.begin(), others.end());
    return members;
}

// A temporary folder, entered as the working folder, whose data/Data1.dat holds the members.
inline std::unique_ptr<testsupport::TempDir> FolderWithArchive(const std::vector<Member>& members)
{
    auto folder = std::make_unique<testsupport::TempDir>(true);
    folder->write("data/Data1.dat", ArchiveBytes(members));
    return folder;
}

// A PNG of w x h pixels, pixel (x, y) of the ARGB colour argbAt(x, y).
template <class ArgbAt> std::vector<unsigned char> Png(int w, int h, ArgbAt argbAt)
{
    std::vector<unsigned char> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t argb = argbAt(x, y);
            px.insert(px.end(),
                { static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                    static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 24) });
        }
    std::vector<unsigned char> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<unsigned char>*>(ctx);
            v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

// A PNG of w x h pixels of one ARGB colour.
inline std::vector<unsigned char> SolidPng(int w, int h, uint32_t argb)
{
    return Png(w, h, [argb](int, int) { return argb; });
}

} // namespace graphicstest
