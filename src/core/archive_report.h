#pragma once

#include "core/archive_reader.h"

#include <vector>

// Writes to stderr what is wrong with an archive's header and directory, one line per fault
// (damaged entries up to a limit, then their number); a sound archive prints nothing.
void ReportArchiveDamage(
    const char* path, const ArchiveReader& reader, const std::vector<CheckedEntry>& entries);
