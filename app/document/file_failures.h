#pragma once

#include <QString>

// Why a text file could not be read or replaced, as the window tells the
// operator.
enum class FileFailure {
    // Missing, unreadable, or no plain file.
    CannotRead,
    // More bytes than the editing area holds.
    TooLarge,
    // The save did not reach the disk whole; the old file is as it was.
    CannotReplace,
};

// The one table of what the operator reads for each failure; `path` is the
// file's name as the operator gave it.
void ReportFileFailure(FileFailure failure, const QString& path);
