#include "page_file_saver.h"

#include <QSaveFile>

bool ReplaceFileContents(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    // Writing straight into the target would cut it before the new bytes are
    // safe, which is what this function is for avoiding.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const qint64 size = static_cast<qint64>(bytes.size());
    // QSaveFile 6.4 may report success at commit() for data that only failed
    // when flushed there, so every write and the flush are checked first.
    if (file.write(bytes.data(), size) != size || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
