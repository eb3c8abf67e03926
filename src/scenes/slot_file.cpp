/*
 * Converts a save slot between its structs and a fixed 4496-byte image, and reads and writes that
 * image on disk. The Transfer functions name the fields in file order and hand each one to a
 * visitor, so saving, loading and the finite check share one layout. Saving goes from
 * MakeSaveSlotFile through EncodeSlotFile to WriteSlotFile. Loading checks the length, decodes
 * into a local copy, refuses bad level indices, mends the remaining fields and only then fills the
 * caller's struct.
 */
#include "scenes/slot_file.h"

#include "content/growth_tables.h"
#include "platform/os/file_io.h"
#include "platform/os/local_time.h"
#include "world/progress_record.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr const char* kSaveFolder = "save";
// The 28 header bytes and these 4 make up the 32 of kSlotDataOffset.
constexpr std::size_t kHeaderReservedBytes = 4;
constexpr std::size_t kDataReservedBytes = 8;
constexpr std::size_t kCameraGapBytes = 12;
constexpr std::size_t kDataTailBytes = 4;
// 4496 - 4484 = 12 bytes after the status.
constexpr std::size_t kFileTailBytes = kSlotFileBytes - kSlotLoadableBytes;

// The field lists below are walked by three visitors: one writes the fields into the
// bytes, one reads them back, one checks that every float is finite. A field is named
// once, so the writer and the reader cannot disagree on a layout.

class SlotWriter {
public:
    // The span's fixed extent makes the compiler refuse an array of another size; the writer
    // itself does not check at_ against the end.
    explicit SlotWriter(std::span<std::uint8_t, kSlotFileBytes> out)
        : out_(out)
    {
    }

    void Int32(std::int32_t v) { Word(static_cast<std::uint32_t>(v)); }
    void Float(float v) { Word(std::bit_cast<std::uint32_t>(v)); }
    void Text(const char (&text)[kScriptNameBytes])
    {
        std::memcpy(out_.data() + at_, text, kScriptNameBytes);
        at_ += kScriptNameBytes;
    }
    void Zeros(std::size_t n)
    {
        std::memset(out_.data() + at_, 0, n);
        at_ += n;
    }
    std::size_t Offset() const { return at_; }

private:
    void Word(std::uint32_t v)
    {
        // Lowest byte first, whatever the machine's own byte order: 0x01020304 is stored as 04 03
        // 02 01.
        for (int i = 0; i < 4; ++i)
            out_[at_++] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    std::span<std::uint8_t, kSlotFileBytes> out_;
    std::size_t at_ = 0;
};

// Mirror of SlotWriter with the same method names, so the Transfer templates accept either. It
// does not check bounds: the span must hold every byte the chosen Transfer function consumes.
class SlotReader {
public:
    explicit SlotReader(std::span<const std::uint8_t> in)
        : in_(in)
    {
    }

    void Int32(std::int32_t& v) { v = static_cast<std::int32_t>(Word()); }
    void Float(float& v) { v = std::bit_cast<float>(Word()); }
    void Text(char (&text)[kScriptNameBytes])
    {
        std::memcpy(text, in_.data() + at_, kScriptNameBytes);
        at_ += kScriptNameBytes;
    }
    // The bytes are skipped whatever they hold, but at_ still has to move, or each later field
    // would be read from the wrong offset.
    void Zeros(std::size_t n) { at_ += n; }
    std::size_t Offset() const { return at_; }

private:
    std::uint32_t Word()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(in_[at_++]) << (8 * i);
        return v;
    }

    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

// Visitor that moves no data and only remembers whether a float was infinite or NaN; once false,
// finite stays false. It has no Text or Offset, so it fits the camera and vector walks but not
// TransferData or TransferFile.
class FiniteCheck {
public:
    void Int32(std::int32_t) { }
    void Float(float v) { finite = finite && std::isfinite(v); }
    void Zeros(std::size_t) { }

    bool finite = true;
};

template <class Io, class V> void Vector4(Io& io, V& v)
{
    io.Float(v.x);
    io.Float(v.y);
    io.Float(v.z);
    io.Float(v.w);
}

template <class Io, class V> void Vector3(Io& io, V& v)
{
    io.Float(v.x);
    io.Float(v.y);
    io.Float(v.z);
}

template <class Io, class M> void Matrix(Io& io, M& m)
{
    for (auto& row : m.m)
        for (auto& value : row)
            io.Float(value);
}

// 288 bytes: the leading part of a camera record as it lies in memory, with its two gaps.
template <class Io, class Camera> void TransferCamera(Io& io, Camera& c)
{
    Vector4(io, c.position);
    Vector4(io, c.rotation);
    Matrix(io, c.rotationMatrix);
    Vector3(io, c.eye);
    Vector3(io, c.lookAt);
    Vector3(io, c.up);
    // The fields so far end at byte 132 (16 + 16 + 64 + 3 x 12); the gap puts the view matrix at
    // 144.
    io.Zeros(kCameraGapBytes);
    Matrix(io, c.view);
    Matrix(io, c.projection);
    io.Float(c.farPlane);
    // farPlane ends at byte 276, and this gap fills the record up to 288, where the next camera
    // starts.
    io.Zeros(kCameraGapBytes);
}

// Also used alone by DecodeSlotHeader on a 28-byte span, so the reserved word after the header is
// left to TransferFile.
template <class Io, class Header> void TransferHeader(Io& io, Header& h)
{
    io.Int32(h.levelIndex);
    io.Int32(h.questsCleared);
    io.Int32(h.minute);
    io.Int32(h.hour);
    io.Int32(h.day);
    io.Int32(h.month);
    io.Int32(h.year);
}

// The order of the calls is the file format: moving, adding or dropping one shifts every later
// field and makes existing saves unreadable.
template <class Io, class Data> void TransferData(Io& io, Data& d)
{
    io.Int32(d.resumePosition);
    io.Int32(d.questIndex);
    io.Int32(d.loadedFlag);
    io.Int32(d.talkCharaIndex);
    io.Text(d.mainScriptName);
    io.Text(d.talkScriptName);
    io.Zeros(kDataReservedBytes);
    for (auto& camera : d.cameras)
        TransferCamera(io, camera);
    for (auto& quest : d.quests) {
        io.Int32(quest.clearCount);
        io.Int32(quest.newFlag);
        io.Int32(quest.playCount);
        io.Int32(quest.unlocked);
    }
    // The whole of table A comes before table B, each row by row.
    for (auto* table : { &d.flagTableA, &d.flagTableB })
        for (auto& row : *table)
            for (auto& flag : row)
                io.Int32(flag);
    for (auto& level : d.equipmentLevels)
        io.Int32(level);
    io.Zeros(kDataTailBytes);
}

// The player's five stored vectors, in their order.
template <class Status> auto PlayerVectors(Status& s)
{
    // Pointers rather than copies, so the reader and MendSlotFile change the status itself; a
    // const status yields const pointers, which the writer can use.
    return std::array { &s.savedPosition, &s.savedRotation, &s.livePosition, &s.liveRotation, &s.liveCentre };
}

template <class Io, class Status> void TransferStatus(Io& io, Status& s)
{
    io.Int32(s.levelIndex);
    io.Int32(s.hp);
    io.Int32(s.maxHp);
    io.Int32(s.sp);
    io.Int32(s.maxSp);
    io.Int32(s.gold);
    for (auto* v : PlayerVectors(s))
        Vector4(io, *v);
    io.Int32(s.exp);
    io.Int32(s.attack);
    io.Int32(s.defence);
}

// File is deduced as const when encoding and as mutable when decoding, so one template serves both
// directions. In debug builds the asserts tie the field lists to the published offsets and catch a
// change of size at the first section it affects.
template <class Io, class File> void TransferFile(Io& io, File& f)
{
    TransferHeader(io, f.header);
    io.Zeros(kHeaderReservedBytes);
    assert(io.Offset() == kSlotDataOffset);
    TransferData(io, f.data);
    assert(io.Offset() == kSlotStatusOffset);
    TransferStatus(io, f.status);
    assert(io.Offset() == kSlotLoadableBytes);
    io.Zeros(kFileTailBytes);
    assert(io.Offset() == kSlotFileBytes);
}

void ReportMended(const std::string& path, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", path.c_str(), what);
}

bool IsFinite(const SavedCamera& camera)
{
    // Walks the same field list as the file transfer, so the check covers exactly the stored
    // floats; the gaps are ignored.
    FiniteCheck check;
    TransferCamera(check, camera);
    return check.finite;
}

bool IsFinite(const dx::Vec4& v)
{
    FiniteCheck check;
    Vector4(check, v);
    return check.finite;
}

// Expects a decoded file whose level indices have already been accepted. Each repair stays within
// one field, camera or vector, so a single bad value does not cost the player the whole slot.
void MendSlotFile(const std::string& path, SaveSlotFile& file)
{
    ProgressData& data = file.data;
    if (data.questIndex < 0 || data.questIndex >= kQuestsInUse) {
        ReportMended(path, "quest index outside 0-39; quest 0 is taken");
        data.questIndex = 0;
    }
    for (char* name : { data.mainScriptName, data.talkScriptName }) {
        // Only the last byte matters: with a zero there, any reader of the string stops inside the
        // field, even if an earlier zero ends it sooner.
        if (name[kScriptNameBytes - 1] != '\0') {
            ReportMended(path, "script name without its terminator; cut at its last byte");
            name[kScriptNameBytes - 1] = '\0';
        }
    }
    for (SavedCamera& camera : data.cameras) {
        if (!IsFinite(camera)) {
            ReportMended(path, "saved camera with a value that is not finite; reset");
            // The whole camera goes back to its defaults, since its matrices and vectors belong
            // together and one replaced float would leave them at odds.
            camera = SavedCamera {};
        }
    }
    for (dx::Vec4* v : PlayerVectors(file.status)) {
        if (!IsFinite(*v)) {
            ReportMended(path, "player vector with a value that is not finite; reset");
            *v = { 0, 0, 0, 1 };
        }
    }
    for (std::int32_t& level : data.equipmentLevels) {
        if (level < 0) {
            ReportMended(path, "negative equipment level; 0 is taken");
            level = 0;
        }
    }
}

} // namespace

SaveSlotFile MakeSaveSlotFile(const ProgressRecord& record, const plat::LocalTime& time)
{
    SaveSlotFile file;
    // Positional, so the order must follow SlotHeader, minute first and year last; all are int32,
    // and the compiler would not notice a swap.
    file.header = { record.status.levelIndex, record.CountQuestsCleared(), time.minute, time.hour, time.day,
        time.month, time.year };
    file.data = record.data;
    file.status = record.status;
    return file;
}

SlotFileBytes EncodeSlotFile(const SaveSlotFile& file)
{
    // Left uninitialised because the transfer writes all 4496 bytes, the reserved ones as zeros.
    SlotFileBytes bytes;
    SlotWriter writer(bytes);
    TransferFile(writer, file);
    return bytes;
}

void DecodeSlotFile(std::span<const std::uint8_t, kSlotFileBytes> bytes, SaveSlotFile& file)
{
    SlotReader reader(bytes);
    TransferFile(reader, file);
}

SlotHeader DecodeSlotHeader(std::span<const std::uint8_t, kSlotHeaderBytes> bytes)
{
    SlotHeader header;
    SlotReader reader(bytes);
    TransferHeader(reader, header);
    return header;
}

// Slot 7 gives "save/SAV007.DAT". The folder is relative, so the file is looked up from the
// working directory.
std::string SlotFilePath(int slot)
{
    assert(slot >= 1 && slot <= kSaveSlotCount);
    char path[32];
    std::snprintf(path, sizeof path, "%s/SAV%03d.DAT", kSaveFolder, slot);
    return path;
}

bool ReadSlotHeader(int slot, SlotHeader& header)
{
    std::vector<std::uint8_t> bytes;
    // The length is tested as well as the failure, because the span below takes 28 bytes for
    // granted.
    if (plat::ReadFileStart(SlotFilePath(slot), kSlotHeaderBytes, bytes) || bytes.size() < kSlotHeaderBytes)
        return false;
    header
        = DecodeSlotHeader(std::span<const std::uint8_t, kSlotHeaderBytes>(bytes.data(), kSlotHeaderBytes));
    return true;
}

bool ReadSlotFile(int slot, SaveSlotFile& out)
{
    const std::string path = SlotFilePath(slot);
    std::vector<std::uint8_t> bytes;
    if (const plat::FileFailure failure = plat::ReadFileStart(path, kSlotFileBytes, bytes)) {
        std::fprintf(stderr, "%s: %s: %s\n", path.c_str(), failure.step, std::strerror(failure.error));
        return false;
    }
    // Lengths from 4484 to 4495 pass, as such a file lacks only reserved bytes; a longer file is
    // cut by the read limit above.
    if (bytes.size() < kSlotLoadableBytes) {
        std::fprintf(stderr, "%s: %zu bytes, a slot holds %zu; not loaded\n", path.c_str(), bytes.size(),
            kSlotFileBytes);
        return false;
    }
    bytes.resize(kSlotFileBytes); // a file without the reserved tail reads it as zeros
    // Decoded into a local, so that a refused file leaves out untouched.
    SaveSlotFile decoded;
    DecodeSlotFile(std::span<const std::uint8_t, kSlotFileBytes>(bytes.data(), kSlotFileBytes), decoded);
    // A bad level refuses the slot instead of being mended. The check comes before MendSlotFile,
    // so no repairs are reported for a file that is then turned down.
    for (std::int32_t level : { decoded.header.levelIndex, decoded.status.levelIndex }) {
        if (!IsLevelIndex(level)) {
            std::fprintf(stderr, "%s: level index %d is outside 0-99; not loaded\n", path.c_str(), level);
            return false;
        }
    }
    MendSlotFile(path, decoded);
    out = decoded;
    return true;
}

bool WriteSlotFile(int slot, const SaveSlotFile& file)
{
    const std::string path = SlotFilePath(slot);
    const SlotFileBytes bytes = EncodeSlotFile(file);
    plat::DurableWrite written;
    // The folder has to exist before the temporary file can be created in it; when this step
    // fails, no write is tried and its failure is the one reported below.
    written.failure = plat::MakeFolder(kSaveFolder);
    if (!written.failure)
        written = plat::WriteFileDurably(path, bytes);
    // Tested before unflushedFolder, because a failed write means the slot was not replaced,
    // whereas an unflushed folder still counts as saved and returns true.
    if (written.failure) {
        std::fprintf(stderr, "%s: not saved, %s: %s; the slot keeps what it held\n", path.c_str(),
            written.failure.step, std::strerror(written.failure.error));
        return false;
    }
    // The new file is in place; only its durability across a power loss depends on this.
    if (written.unflushedFolder)
        std::fprintf(stderr, "%s: saved, but the folder cannot be flushed: %s\n", path.c_str(),
            std::strerror(written.unflushedFolder.error));
    return true;
}

std::int64_t SlotRecencyKey(const SlotHeader& h)
{
    // The braces widen month first, so the sums and products that follow are done in 64 bits. For
    // 5 March 2024, 14:30, days is 300 + 2024 + 5 = 2329 and the key is 23291430.
    const std::int64_t days = std::int64_t { h.month } * 100 + h.year + h.day;
    return (days * 100 + h.hour) * 100 + h.minute;
}
