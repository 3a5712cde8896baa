#pragma once

#include <QString>

#include "files/file_replace.h"
#include "files/regular_file_reader.h"

// What the operator reads when a file cannot be read or replaced: the core
// says why, these are the only words the window has for it.
QString ReadFailureMessage(palvero::ReadFailure failure, const QString& path);
QString ReplaceFailureMessage(palvero::ReplaceFailure failure);

// A save by copying could not put the old bytes back: where they are.
QString RestoreFailedMessage(const QString& backup);
// A save by copying of `file` was killed or failed, and its backup is left.
QString LeftBackupMessage(const QString& file, const QString& backup);
