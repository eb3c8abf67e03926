/*
 * Reads an archive's directory once, at construction, then answers from that copy: a name gives an
 * index, and an index gives the entry.
 */
#include "app/archive_directory.h"

#include <ctime>

ArchiveDirectory::ArchiveDirectory(const ArchiveReader& reader)
    : stamp_(reader.Stamp())
    , entries_(reader.ReadDirectory())
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Strictly older, in whole seconds: a change exactly kUnsettledSeconds ago, or one stamped in
    // the future, is not settled.
    settled_ = stamp_.changedSeconds < now.tv_sec - kUnsettledSeconds;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(entries_.size()); ++i) {
        // emplace keeps an index already there, so the first of several entries with one name
        // wins; unnamed entries are reachable by index only.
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
    // Find's -1 for an unknown name ends here too, as null.
    if (index < 0 || index >= static_cast<std::int32_t>(entries_.size()))
        return nullptr;
    return &entries_[index];
}
