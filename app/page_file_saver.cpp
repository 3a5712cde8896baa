#include "page_file_saver.h"

#include <unistd.h>

#include <QFileInfo>
#include <QSaveFile>

bool ReplaceFileContents(const QString& path, const std::string& bytes) {
    // A folder, a device or a FIFO (also behind a link) would be replaced
    // by a plain file, not written.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) return false;
    QSaveFile file(path);
    // Writing straight into the target would cut it before the new bytes are
    // safe, which is what this function is for avoiding.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const qint64 size = static_cast<qint64>(bytes.size());
    // QSaveFile 6.4 may report success at commit() for data that only failed
    // when flushed there, and it ignores a failed sync: every write, the
    // flush and the sync are checked here, while the old file is still there.
    if (file.write(bytes.data(), size) != size || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
