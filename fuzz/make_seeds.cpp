// Writes the seed inputs of every fuzz target into fuzz/seeds/<target>/ (docs/fuzzing.md): small
// files of the demo data that the build made, and edge files made here with the game's own
// encoders, each named for what it holds.
//
//     fuzz_make_seeds BUILD_GEN_FOLDER SEEDS_FOLDER
#include "assembler.h"
#include "graphics/archive_fixture.h"
#include "graphics/model_fixture.h"
#include "platform/bmp_fixture.h"
#include "platform/xfile_test_fixtures.h"
#include "scenes/slot_fixture.h"
#include "scripting/field_commands.h"
#include "scripting/script_format.h"
#include "scripting/script_opcodes.h"
#include "world/map_placement.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Both are set once in main, before any of the seed functions runs, and every path read or written
// is built from them.
fs::path g_gen;
fs::path g_seeds;

// Makes the target's folder on demand and replaces a file of the same name, so a second run gives
// the same set.
void Write(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path file = g_seeds / target / name;
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Takes text byte for byte, with no terminator and no newline conversion, since the other Write
// opens the file as binary.
void Write(const std::string& target, const std::string& name, const std::string& text)
{
    Write(target, name, Bytes(text.begin(), text.end()));
}

// A file the build generated (below build/gen).
Bytes Generated(const std::string& name)
{
    std::ifstream in(g_gen / name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz_make_seeds: %s is missing; build the game_data target first\n",
            (g_gen / name).c_str());
        // A missing file ends the whole program with status 1; seeds written before that stay on
        // disk.
        std::exit(1);
    }
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Only the last part of the name is kept: "script/town/save.bin" becomes "save.bin". Two names
// with the same last part would therefore overwrite each other within one target.
void CopyGenerated(const std::string& target, const std::string& name)
{
    Write(target, fs::path(name).filename().string(), Generated(name));
}

// Works on its own copy, so callers can cut the same bytes several times. The minimum keeps resize
// from padding with zeros when `size` is beyond the end.
Bytes Cut(Bytes bytes, std::size_t size)
{
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

// Appends the lowest byte first whatever the host's byte order. The cast to unsigned keeps the bit
// pattern of negative values: -5 is stored as FB FF FF FF.
void Put32(Bytes& out, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// Archives: a header and entries as given, then the data.
struct RawEntry {
    // Size and offset are signed and stored unchecked, so that seeds can hold negative and
    // overflowing values.
    std::int32_t size;
    std::int32_t offset;
    std::string name; // 128 bytes or more: stored without its terminator
};

// Writes an 8-byte header, then 136 bytes for each entry (4 for the size, 4 for the offset, 128
// for the name), then the data. `count` and `dataBase` are stored as given and never compared with
// `entries`, which is how the faulty archives below are made.
Bytes RawArchive(
    std::int32_t count, std::int32_t dataBase, const std::vector<RawEntry>& entries, const Bytes& data)
{
    Bytes out;
    Put32(out, count);
    Put32(out, dataBase);
    for (const RawEntry& e : entries) {
        Put32(out, e.size);
        Put32(out, e.offset);
        // The field starts as zeros, so a name of up to 127 bytes is terminated by what is left of
        // it; one of 128 fills it completely.
        Bytes name(128, 0);
        std::copy_n(e.name.begin(), std::min<std::size_t>(e.name.size(), 128), name.begin());
        out.insert(out.end(), name.begin(), name.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void ArchiveSeeds()
{
    const std::string t = "archive";
    Write(t, "demo-scripts-and-map.dat",
        graphicstest::ArchiveBytes({ { "script/talk.bin", Generated("script/talk.bin") },
            { "script/town/save.bin", Generated("script/town/save.bin") },
            { "map/arena.dat", Generated("map/arena.dat") } }));
    const Bytes data = graphicstest::Bytes("0123456789abcdef");
    // Where the data starts behind one entry (144) and behind two (280). A seed whose `dataBase`
    // is one of these has its offsets counted from the first byte of `data`.
    const std::int32_t base1 = 8 + 136, base2 = 8 + 2 * 136;
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    Write(t, "empty.dat", Bytes {});
    // Five bytes: a whole count of 1, then only the first byte of the data base.
    Write(t, "short-header.dat", Bytes { 1, 0, 0, 0, 8 });
    Write(t, "no-members.dat", RawArchive(0, 8, {}, {}));
    Write(t, "negative-count.dat", RawArchive(-1, base1, { { 16, 0, "a" } }, data));
    // A thousand entries would need 8 + 1000 * 136 = 136008 bytes, while the file has 8 + 136 + 16
    // = 160.
    Write(t, "count-past-the-file.dat", RawArchive(1000, base1, { { 16, 0, "a" } }, data));
    Write(t, "negative-size.dat", RawArchive(2, base2, { { -5, 0, "a" }, { 16, 0, "b" } }, data));
    // With 16 bytes of data, the first entry ends at 1 + 16 = 17, one byte too far, and the second
    // at 1 + 15 = 16, exactly the end.
    Write(t, "data-past-the-end.dat", RawArchive(2, base2, { { 16, 1, "a" }, { 15, 1, "b" } }, data));
    // The base is negative but the sum is not: -4 + 148 = 144, the first byte of the data. The
    // next seed turns this round, with base 152 and offset -8 also giving 144.
    Write(t, "negative-base.dat", RawArchive(1, -4, { { 4, 4 + base1, "a" } }, data));
    Write(t, "negative-offset.dat", RawArchive(1, base1 + 8, { { 4, -8, "a" } }, data));
    // The first entry's base plus offset does not fit in 32 bits. The second's sum is 0, so it
    // points at the header itself.
    Write(t, "overflowing-fields.dat", RawArchive(2, kMax, { { kMax, kMax, "a" }, { 1, -kMax, "b" } }, data));
    Write(t, "name-without-terminator.dat",
        RawArchive(2, base2, { { 4, 0, std::string(128, 'n') }, { 4, 4, "b" } }, data));
    // The same name three times, the first entry being empty, so a lookup's choice among equal
    // names shows in both the index and the size it gives.
    Write(t, "repeated-names.dat",
        RawArchive(3, 8 + 3 * 136, { { 0, 0, "a" }, { 8, 0, "a" }, { 8, 8, "a" } }, data));
    // In the second name the byte 5C, a backslash in ASCII, is the trail byte of two double-byte
    // characters. Turning every 5C into a slash would damage the name.
    Write(t, "folders-and-double-byte-names.dat",
        RawArchive(2, base2, { { 8, 0, "dir/sub/x.bin" }, { 8, 8, "\x83\x5C/\x95\x5C.png" } }, data));
    // 214 bytes hold the header, the first entry and 70 of the second entry's 136 bytes, so the
    // cut falls 62 bytes into its name and no data is left.
    Write(t, "entry-cut-short.dat",
        Cut(RawArchive(2, base2, { { 4, 0, "a" }, { 4, 4, "b" } }, data), 8 + 136 + 70));
}

// Scripts: the demo scripts, one script for each command (the command with operands of each
// kind, then Wait and End), and broken files.
std::string OperandText(char kind, int index)
{
    switch (kind) {
    case 'V':
        return index == 0 ? "1" : "%2";
    case 'I':
        return "0";
    case 'X':
        return "%1";
    case 'F':
        return "1.5";
    case 'S':
        return "\"sys/chara.png\"";
    case 'T':
        return "\"\xe3\x81\x82\xe3\x81\x84\""; // "あい"
    default: // J
        return "next";
    }
}

// Any diagnostic ends the program after all of them are printed, so a mistake in a script text
// here can't pass unnoticed into the seeds. Broken script files are therefore made by cutting or
// adding bytes after assembly.
Bytes Assembled(const std::string& text)
{
    const scriptc::Assembly assembly = scriptc::Assemble(text);
    for (const scriptc::Diagnostic& d : assembly.errors)
        std::fprintf(stderr, "%s\n", scriptc::FormatDiagnostic("seed", d).c_str());
    if (!assembly.errors.empty())
        std::exit(1);
    return assembly.bytes;
}

void ScriptSeeds()
{
    const std::string t = "script";
    for (const char* name : { "start", "town", "talk", "town/save", "town/board", "quest/quest1" })
        CopyGenerated(t, std::string("script/") + name + ".bin");
    // Builds one source line from the opcode table: operands "VVJ" would give the name followed by
    // " 1 %2 next". A command added to the table gets its seed without a change here, as long as
    // OperandText has a text for its operand kinds.
    auto statementOf = [](const script::OpcodeInfo& info) {
        std::string statement(info.name);
        for (std::size_t i = 0; i < info.operands.size(); ++i)
            statement += " " + OperandText(info.operands[i], static_cast<int>(i));
        return statement + "\n";
    };
    for (const script::OpcodeInfo& info : script::kOpcodeTable) {
        // Rows without a name are no commands. If and Assign are written with operators, which the
        // plain list of operands can't express, so they get a seed of their own below; End closes
        // every script anyway.
        if (info.name.empty() || info.name == "If" || info.name == "Assign" || info.name == "End")
            continue;
        // The label stands right behind the command, so a jump and a fall through both reach the
        // Wait and then the End.
        Write(t, "command-" + std::string(info.name) + ".bin",
            Assembled(statementOf(info) + "next:\nWait 1\nEnd\n"));
    }
    // The field's commands over a map of the scripting tests' fixture, one after the other.
    std::string onTheMap = "LoadMap \"map/stand.dat\"\n";
    // The bindings set the order of the commands and the opcode table supplies their operands.
    // LoadMap is left out because statementOf would give it stock operands, while the first line
    // has already loaded the map the others work on.
    for (const CommandBinding& binding : kFieldCommandBindings)
        for (const script::OpcodeInfo& info : script::kOpcodeTable)
            if (info.name == binding.name && info.name != "LoadMap")
                onTheMap += statementOf(info);
    Write(t, "field-commands-on-a-map.bin", Assembled(onTheMap + "next:\nWait 1\nEnd\n"));
    Write(t, "command-If-and-Assign.bin",
        Assembled("Assign %0 = 5\nAssign [%0] += 2\nIf %0 < %5 else done\nAssign %1 /= 0\ndone:\nEnd\n"));
    // The loop jumps back with no Wait in it, so the script itself never gives control back or
    // ends.
    Write(t, "loop-without-a-yield.bin", Assembled("again:\nAssign %0 += 1\nGoto again\n"));
    Write(t, "jump-past-the-end.bin", Assembled("Goto 99999\n"));
    const Bytes message = Assembled("ShowMessage \"\xe3\x81\x82\"\nEnd\n");
    Write(t, "statement-cut-short.bin", Cut(message, message.size() - 6));
    Write(t, "signature-only.bin", graphicstest::Bytes(std::string(script::kSignature)));
    Write(t, "signature-cut-short.bin", graphicstest::Bytes(std::string(script::kSignature.substr(0, 10))));
    Write(t, "stray-bytes.bin", graphicstest::Bytes(std::string(script::kSignature) + "&&\x01\x02junk&"));
}

void SlotFileSeeds()
{
    const std::string t = "slot_file";
    // Turns the encoder's result into a vector, which Write takes and Cut can shorten.
    auto encoded = [](const SaveSlotFile& file) {
        const SlotFileBytes bytes = EncodeSlotFile(file);
        return Bytes(bytes.begin(), bytes.end());
    };
    const SaveSlotFile distinct = slottest::DistinctSlotFile();
    Write(t, "every-field-its-own-value.DAT", encoded(distinct));
    Write(t, "new-game.DAT", encoded(SaveSlotFile {}));
    // These cuts sit on both sides of two limits, the header's size and the loadable size: one
    // byte short of each, and exactly on it.
    Write(t, "header-only.DAT", Cut(encoded(distinct), kSlotHeaderBytes));
    Write(t, "one-byte-short-of-the-header.DAT", Cut(encoded(distinct), kSlotHeaderBytes - 1));
    Write(t, "one-byte-short-of-loadable.DAT", Cut(encoded(distinct), kSlotLoadableBytes - 1));
    Write(t, "loadable-without-the-tail.DAT", Cut(encoded(distinct), kSlotLoadableBytes));
    Bytes longer = encoded(distinct);
    // The added bytes are EE and not zero, so that data read from beyond the slot can't pass for
    // an empty field.
    longer.resize(kSlotFileBytes + 100, 0xEE);
    Write(t, "longer-than-a-slot.DAT", longer);
    // Each call starts from a fresh copy of `distinct`, so changes don't add up and every file
    // differs from the first seed only in what its name says.
    auto changed = [&](const char* name, auto change) {
        SaveSlotFile file = distinct;
        change(file);
        Write(t, name, encoded(file));
    };
    changed("level-100.DAT", [](SaveSlotFile& f) { f.header.levelIndex = 100; });
    changed("status-level-negative.DAT", [](SaveSlotFile& f) { f.status.levelIndex = -1; });
    changed("quest-index-40.DAT", [](SaveSlotFile& f) { f.data.questIndex = 40; });
    changed("not-a-number-in-a-camera.DAT", [](SaveSlotFile& f) { f.data.cameras[1].view.m[2][3] = NAN; });
    changed("infinite-player-position.DAT", [](SaveSlotFile& f) { f.status.livePosition.y = INFINITY; });
    changed("negative-equipment-level.DAT", [](SaveSlotFile& f) { f.data.equipmentLevels[2] = -3; });
    // The field's last byte is the latest place where a terminator could stand.
    changed("script-name-without-terminator.DAT",
        [](SaveSlotFile& f) { f.data.mainScriptName[kScriptNameBytes - 1] = 'x'; });
    // The header is filled by position, so reordering its members would silently change which one
    // gets which value.
    changed("extreme-date.DAT", [](SaveSlotFile& f) {
        f.header = { std::numeric_limits<std::int32_t>::max(), -1, std::numeric_limits<std::int32_t>::min(),
            -60, 99, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min() };
    });
}

// Placement files: the demo maps, and records of every kind, table and fault.
void PlacementSeeds()
{
    const std::string t = "placement";
    for (const char* name : { "map/arena.dat", "map/town.dat", "map/quest1.dat" })
        CopyGenerated(t, name);
    // All records share one rotation; fields not set here keep the defaults of MapPlacementRecord.
    auto record = [](std::int32_t kind, std::int32_t model, std::int32_t table, dx::Vec4 position) {
        MapPlacementRecord r;
        r.kind = kind;
        r.modelIndex = model;
        r.tableChoice = table;
        r.position = position;
        r.rotation = { 0, 1.5f, 0, 1 };
        return r;
    };
    const std::vector<MapPlacementRecord> every = {
        record(kPlacementKindMap, 7, kTableChoiceStage, { 0, 0, 0, 1 }),
        record(kPlacementKindPlayer, 99, kTableChoiceChara, { 10, 0, 10, 1 }),
        record(kPlacementKindChara, 17, kTableChoiceChara, { -30, 0, 20, 1 }),
        record(kPlacementKindChara, 2, kTableChoiceChara, { 40, 0, -20, 1 }),
        record(kPlacementKindChara, 21, kTableChoiceChara, { 0, 0, 50, 1 }),
        record(kPlacementKindMap, 0, kTableChoiceSphere, { 5, 0, 5, 1 }),
        record(kPlacementKindMap, 0, kTableChoiceWeapon, { 0, 0, 0, 1 }),
    };
    // The count is passed apart from the records so that the two can disagree: the file has 7
    // records, and the seeds below claim 7, 10, 2 and -1.
    const auto count = static_cast<std::int32_t>(every.size());
    Write(t, "every-kind.dat", EncodeMapPlacement(count, every));
    Write(t, "count-above-the-records.dat", EncodeMapPlacement(count + 3, every));
    Write(t, "count-below-the-records.dat", EncodeMapPlacement(2, every));
    Write(t, "negative-count.dat", EncodeMapPlacement(-1, every));
    // Two bytes, where the count alone takes four.
    Write(t, "shorter-than-the-count.dat", Bytes { 1, 0 });
    // 4 + 48 * 2 + 20 = 120 bytes: the count, two whole records of 48 bytes and the first 20 bytes
    // of the third, while the count still says 7.
    Write(t, "record-cut-short.dat", Cut(EncodeMapPlacement(count, every), 4 + 48 * 2 + 20));
    const float inf = std::numeric_limits<float>::infinity();
    // Each record is odd in a single value, in this order: the kind, the table, a model index in
    // each of two tables, a NaN and an infinity. Keeping them apart means that refusing one record
    // can't hide how the next is handled.
    Write(t, "faulty-records.dat",
        EncodeMapPlacement(6,
            { record(3, 7, kTableChoiceStage, { 0, 0, 0, 1 }),
                record(kPlacementKindMap, 7, 2, { 0, 0, 0, 1 }),
                record(kPlacementKindMap, 38, kTableChoiceStage, { 0, 0, 0, 1 }),
                record(kPlacementKindChara, 56, kTableChoiceChara, { 0, 0, 0, 1 }),
                record(kPlacementKindMap, 7, kTableChoiceStage, { NAN, 0, 0, 1 }),
                record(kPlacementKindMap, 0, kTableChoiceSphere, { 0, inf, 0, 1 }) }));
    // Each coordinate is finite, as a float reaches about 3.4e38, but the distance between the two
    // is not: 3e38 - (-3e38) overflows to infinity, and so does the square of either.
    Write(t, "far-away.dat",
        EncodeMapPlacement(2,
            { record(kPlacementKindPlayer, 0, kTableChoiceChara, { 3e38f, -3e38f, 1e30f, 1 }),
                record(kPlacementKindChara, 17, kTableChoiceChara, { -3e38f, 0, 3e38f, 1 }) }));
}

void XFileSeeds()
{
    const std::string t = "xfile";
    CopyGenerated(t, "model/wepon02.x");
    CopyGenerated(t, "model/situnaicol.x");
    Write(t, "skinned-strip.x", modelfixture::SkinnedStrip(3, 40.0, "body.png", 2));
    Write(t, "hierarchy.x", xfixture::HierarchyFile());
    Write(t, "header-only.x", std::string(xfixture::kHeader));
    // Just the 16 bytes that announce the binary form of the format, with nothing behind them.
    Write(t, "binary-header.x", std::string("xof 0303bin 0032"));
    // A text shorter than 700 characters would be kept whole, so the strip has to stay longer than
    // that for the seed to be cut.
    Write(t, "strip-cut-short.x", modelfixture::SkinnedStrip(2).substr(0, 700));
}

void EffectSeeds()
{
    const std::string t = "effect";
    for (const char* name : { "basic.fx", "mesh.fx", "psprite.fx", "psprite2.fx", "skinnedmesh.fx" })
        Write(t, name, graphicstest::EffectFile(name));
    // The adjacent literals join into one file. Technique Empty has no pass, so the effect
    // target's only BeginPass on it is the one past the last, which must fail.
    Write(t, "every-statement.fx",
        "param float4x4[3] g_bones\nparam float2 g_uv = 0.5 0.25\nparam int g_count = 2\nparam bool g_on = "
        "true\n"
        "param texture g_tex\nsampler s0 g_tex filter=point address=clamp\nsampler s1 stage0 address=mirror\n"
        "vertex v\nvoid main() { gl_Position = vec4(0.0); }\nend\nfragment f\n"
        "void main() { frag_color = texture(s0, g_uv); }\nend\ntechnique T\n"
        "pass 0 v f ZEnable=false SrcBlend=SrcAlpha DestBlend=InvSrcAlpha CullMode=None AlphaFunc=Greater\n"
        "pass 1 v f\ntechnique Empty\n");
    Write(t, "program-without-end.fx", "vertex v\nvoid main() { }\n");
    // The pass names two programs that the file doesn't define.
    Write(t, "pass-of-unknown-programs.fx", "technique T\npass 0 a b\n");
}

void ImageSeeds()
{
    const std::string t = "image";
    for (const char* name : { "sys/hpgage.png", "sys/sitacursor.png", "sys/questcursor.png" })
        CopyGenerated(t, name);
    // The stb writers may deliver a file in several pieces, so each call appends to the Bytes
    // given as context. That vector must be empty when a new image begins.
    auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<Bytes*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    // The largest image written from this is 3 x 2 with 4 channels, 24 bytes, so the 48 here cover
    // every channel count; the bytes not listed are zero. With 4 channels the first alphas are
    // 255, 128, 0 and 40.
    const unsigned char pixels[4 * 3 * 4] = { 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40 };
    for (int channels = 1; channels <= 4; ++channels) {
        Bytes png, bmp;
        // The last argument is the length of a row in bytes, with no padding: 3 for one channel,
        // 12 for four.
        stbi_write_png_to_func(sink, &png, 3, 2, channels, pixels, 3 * channels);
        Write(t, "channels-" + std::to_string(channels) + ".png", png);
        stbi_write_bmp_to_func(sink, &bmp, 3, 2, channels, pixels);
        Write(t, "channels-" + std::to_string(channels) + ".bmp", bmp);
    }
    using bmpfixture::PaletteBmp;
    // Index 200 lies far outside the two colours. The palette seeds that follow do the same with
    // 15 of 3 colours, 1 of 1 and 9 of 3.
    Write(t, "palette-8-bits-of-2-entries.bmp",
        PaletteBmp(8, 40, { 0xFF0000, 0x00FF00 }, { 0, 1, 200, 1, 0 }));
    Write(t, "palette-4-bits-of-3-entries.bmp",
        PaletteBmp(4, 40, { 0xFF0000, 0x00FF00, 0x0000FF }, { 2, 15, 0 }));
    // Nine indexes of one bit each don't fit into a single byte.
    Write(
        t, "palette-1-bit-of-1-entry.bmp", PaletteBmp(1, 40, { 0x00FF00 }, { 0, 1, 0, 1, 1, 0, 0, 1, 1 }));
    Write(t, "palette-core-header-8-bits.bmp",
        PaletteBmp(8, 12, { 0xFF0000, 0x00FF00, 0x0000FF }, { 1, 0, 9, 2 }));
    Bytes wide;
    // One row of black grey-scale pixels, a single pixel wider than 4096. The temporary vector
    // lives until the call returns, which is long enough because the writer finishes within it.
    stbi_write_png_to_func(sink, &wide, 4097, 1, 1, std::vector<unsigned char>(4097).data(), 4097);
    Write(t, "wider-than-4096.png", wide);
    Bytes png;
    stbi_write_png_to_func(sink, &png, 3, 2, 4, pixels, 12);
    Write(t, "cut-short.png", Cut(png, png.size() / 2));
    // Eight bytes are exactly the PNG signature, so no chunk follows.
    Write(t, "signature-only.png", Cut(png, 8));
}

void OggSeeds()
{
    const std::string t = "ogg";
    for (const char* name : { "se/se_kagemusica_system27.ogg", "se/Hit.ogg" })
        CopyGenerated(t, name);
    const Bytes hit = Generated("se/Hit.ogg");
    Write(t, "cut-short.ogg", Cut(hit, hit.size() / 2));
    // The first page of an Ogg Vorbis stream takes 58 bytes: 27 of page header, 1 for the segment
    // table and 30 for the identification header. The cut thus leaves one complete page and none
    // of the comment or setup headers.
    Write(t, "first-page.ogg", Cut(hit, 58));
}

} // namespace

// Returns 2 for a wrong command line, while a missing generated file or a script that doesn't
// assemble exits with 1. Nothing is deleted beforehand, so a seed renamed in this program leaves
// its old file in the seeds folder.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds BUILD_GEN_FOLDER SEEDS_FOLDER\n");
        return 2;
    }
    g_gen = argv[1];
    g_seeds = argv[2];
    ArchiveSeeds();
    ScriptSeeds();
    SlotFileSeeds();
    PlacementSeeds();
    XFileSeeds();
    EffectSeeds();
    ImageSeeds();
    OggSeeds();
    return 0;
}
