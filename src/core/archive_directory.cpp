/*
 * Keeps an archive's checked entries in file order beside a map from name to first index, so
 * lookups by name or index need no further file reads.
 */
#include "core/archive_directory.h"

ArchiveDirectory::ArchiveDirectory(const ArchiveReader& reader, std::int64_t nowSeconds)
    : stamp_(reader.Stamp())
    , settled_(stamp_.changedSeconds < nowSeconds - kUnsettledSeconds)
    , entries_(reader.ReadDirectory())
{
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(entries_.size()); ++i) {
        // emplace leaves an existing key alone, so for duplicates at 3 and 7 the map keeps 3.
        if (entries_[i].named)
            firstIndex_.emplace(entries_[i].entry.name, i);
    }
}

std::int32_t ArchiveDirectory::Find(std::string_view name) const
{
    const auto found = firstIndex_.find(name);
    return found == firstIndex_.end() ? -1 : found->second;
}

const CheckedEntry* ArchiveDirectory::Entry(std::int32_t index) const
{
    if (index < 0 || index >= static_cast<std::int32_t>(entries_.size()))
        return nullptr;
    return &entries_[index];
}
