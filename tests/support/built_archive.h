#pragma once

#include "core/archive_reader.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// One archive as the build packs it (build/game/data/<file>), read through the game's own
// archive reader: its members by name.
class BuiltArchive {
public:
    explicit BuiltArchive(const std::string& file)
        : reader_((std::filesystem::path(VALNERIA_BUILD_DIR) / "game/data" / file).string().c_str())
    {
        for (const CheckedEntry& e : reader_.ReadDirectory()) {
            if (e.named && e.entry.size > 0)
                entries_.emplace(e.entry.name, e.entry);
        }
    }
    BuiltArchive(const BuiltArchive&) = delete;
    BuiltArchive& operator=(const BuiltArchive&) = delete;

    bool IsOpen() const { return reader_.IsOpen(); }
    bool Has(const std::string& name) const { return entries_.count(name) != 0; }

    // The member's bytes, or none when the archive lacks it.
    std::vector<std::uint8_t> Member(const std::string& name) const
    {
        const auto found = entries_.find(name);
        if (found == entries_.end())
            return {};
        const ArchiveBuffer data = reader_.ReadData(found->second);
        return data ? std::vector<std::uint8_t>(data.get(), data.get() + found->second.size)
                    : std::vector<std::uint8_t> {};
    }

    // The names of its members, in name order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& [name, entry] : entries_)
            names.push_back(name);
        return names;
    }

private:
    ArchiveReader reader_;
    std::map<std::string, ArchiveEntry> entries_;
};

} // namespace testsupport
