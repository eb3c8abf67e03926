#pragma once

#include "core/archive_reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// An archive's directory read once, with the first index of every name. It stands for the
// file only while the file keeps the stamp it had when read. A file changed within
// kUnsettledSeconds of the read may change again without a new stamp (file times are coarse),
// so such a directory is never trusted and is read again on the next lookup.
class ArchiveDirectory {
public:
    static constexpr std::int64_t kUnsettledSeconds = 2;

    // Reads the directory of `reader`'s file at wall-clock time `nowSeconds`.
    ArchiveDirectory(const ArchiveReader& reader, std::int64_t nowSeconds);

    bool StandsFor(const ArchiveFileStamp& stamp) const { return settled_ && stamp == stamp_; }

    // Index of the first entry named `name`, or -1.
    std::int32_t Find(std::string_view name) const;

    const std::vector<CheckedEntry>& Entries() const { return entries_; }

    // Entry `index`, or nothing outside the directory.
    const CheckedEntry* Entry(std::int32_t index) const;

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view> {}(name); }
    };

    ArchiveFileStamp stamp_;
    bool settled_ = false;
    std::vector<CheckedEntry> entries_;
    std::unordered_map<std::string, std::int32_t, NameHash, std::equal_to<>> firstIndex_;
};
