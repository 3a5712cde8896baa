#pragma once

#include <QString>
#include <functional>
#include <string_view>

// Replaces the file at `path` by the bytes that `produce` hands over a piece
// at a time to the function it is given (which tells whether the piece was
// written; `produce` gives false when a piece was not), without ever leaving
// the file half written: the bytes go to a temporary file beside it, which is
// renamed over the target only once every byte is written and flushed. On
// failure the old file stays as it was and no temporary file is left. A
// symbolic link keeps pointing at the file it names, which receives the
// bytes, and an existing file keeps its permissions. A target that is not a
// plain file (a folder, a device, a FIFO) is refused. Returns whether the
// file was replaced.
using BytesProducer = std::function<bool(const std::function<bool(std::string_view)>& put)>;
bool ReplaceFileContents(const QString& path, const BytesProducer& produce);
