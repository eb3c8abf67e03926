#pragma once

struct ProgressRecord;

// The two story flag tables of the progress record (10 rows of 20 flags each, kept in save
// slots), through which scripts remember which events of a series they have played. Table A
// follows the story: only the first stage + 1 flags of a row take part, so a row offers one
// more event with each stage. Table B counts: its flags are taken one after the other. A row
// outside 0-9 gives -1 from the finders and changes nothing in the setters.

// The first of the first stage + 1 flags of the row that is not set, or -1.
int FindFreeFlagA(const ProgressRecord& record, int row);
// Sets the first stage + 1 flags of the row.
void SetFlagsA(ProgressRecord& record, int row);
// The first of the row's 20 flags that is not set, or -1.
int FindFreeFlagB(const ProgressRecord& record, int row);
// Sets the first flag of the row that is not set; nothing when all are.
void SetNextFlagB(ProgressRecord& record, int row);
