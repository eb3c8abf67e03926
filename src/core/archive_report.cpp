/*
 * Turns an archive's damage into lines on stderr, the header's fault first and then the entries in
 * directory order. Which entries are damaged was decided when they were read; here only the
 * header's values are compared.
 */
#include "core/archive_report.h"

#include "platform/text/cp932.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kMostEntriesShown = 8;

void ReportHeader(const char* path, const ArchiveReader& reader)
{
    // Tested first because the declared count is still 0 without a header, and the later tests
    // would then print nothing.
    if (!reader.HasHeader()) {
        std::fprintf(stderr, "%s: shorter than its 8-byte header; it has no members\n", path);
    } else if (reader.DeclaredCount() < 0) {
        std::fprintf(
            stderr, "%s: negative entry count %d; it has no members\n", path, reader.DeclaredCount());
    } else if (reader.DeclaredCount() > reader.EntryCount()) {
        std::fprintf(stderr, "%s: the header counts %d entries but the file holds %d; only those are read\n",
            path, reader.DeclaredCount(), reader.EntryCount());
    }
}

void ReportEntry(
    const char* path, const ArchiveReader& reader, std::int32_t index, const CheckedEntry& checked)
{
    const std::string name = plat::Cp932ToUtf8(checked.entry.name);
    switch (checked.damage) {
    case EntryDamage::None:
        break;
    case EntryDamage::Unterminated:
        std::fprintf(
            stderr, "%s: entry %d has no NUL within its 128-byte name; it matches no name\n", path, index);
        break;
    case EntryDamage::NegativeSize:
        // declaredSize is printed because entry.size was already set to 0 when the damage was
        // found.
        std::fprintf(stderr, "%s: entry %d \"%s\" has the negative size %d; it is absent\n", path, index,
            name.c_str(), checked.declaredSize);
        break;
    case EntryDamage::OutsideFile:
        std::fprintf(stderr,
            "%s: entry %d \"%s\" (data base %d, offset %d, size %d) lies outside the file of %lld bytes;"
            " it is absent\n",
            path, index, name.c_str(), reader.DataBase(), checked.entry.offset, checked.declaredSize,
            static_cast<long long>(reader.Stamp().size));
        break;
    }
}

} // namespace

void ReportArchiveDamage(
    const char* path, const ArchiveReader& reader, const std::vector<CheckedEntry>& entries)
{
    ReportHeader(path, reader);
    int damaged = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(entries.size()); ++i) {
        if (entries[i].damage == EntryDamage::None)
            continue;
        // Counting goes on after printing stops: with 11 damaged entries, 8 get their own line and
        // the closing line says 3 more.
        if (damaged++ < kMostEntriesShown)
            ReportEntry(path, reader, i, entries[i]);
    }
    if (damaged > kMostEntriesShown)
        std::fprintf(stderr, "%s: %d more damaged entries\n", path, damaged - kMostEntriesShown);
}
