/*
 * Loads the last folder and the recent texts once, at construction, and from then on answers from
 * memory. Each change updates memory first and is then written and synced at once. A null file_ is
 * the sign that the settings file is not to be used: the setters still change memory but skip the
 * write.
 */
#include "program_settings.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <cerrno>

namespace {

const QString kLastFolderKey = QStringLiteral("dialogs/lastFolder");
const QString kRecentTextsKey = QStringLiteral("recentTexts/paths");

// QSettings would block on a FIFO and replace whatever is there when it
// writes; only a regular file (or none yet) is ours to read and write.
bool IsUsablePlace(const QString& path) {
    struct stat status {};
    // A missing file or folder is fine, as it can be created; any other error, such as a denied
    // search permission, rules the place out. stat follows links, so a link to a regular file
    // passes.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

}  // namespace

ProgramSettings::ProgramSettings() {
    const QString path = FilePath();
    if (!IsUsablePlace(path)) return;
    auto file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (file->status() != QSettings::NoError) return;
    // Values of another type than written here are a damaged file's too.
    const QVariant folder = file->value(kLastFolderKey);
    if (folder.typeId() == QMetaType::QString) lastFolder_ = folder.toString();
    const QVariant recent = file->value(kRecentTextsKey);
    if (recent.typeId() == QMetaType::QVariantList) {
        for (const QVariant& entry : recent.toList()) {
            if (entry.typeId() != QMetaType::QByteArray) continue;
            const QByteArray name = entry.toByteArray();
            // Names past the eighth are skipped, so an overlong list in the file cannot exceed the
            // limit in memory.
            if (name.isEmpty() || recentTexts_.size() == kRecentTexts) continue;
            recentTexts_.push_back(name.toStdString());
        }
    }
    // Reached only after both checks passed; the early returns above leave file_ null.
    file_ = std::move(file);
}

ProgramSettings::~ProgramSettings() = default;

QString ProgramSettings::FilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/palvero/palvero.conf");
}

void ProgramSettings::SetLastFolder(const QString& folder) {
    if (folder.isEmpty() || folder == lastFolder_) return;
    lastFolder_ = folder;
    if (!file_) return;
    file_->setValue(kLastFolderKey, folder);
    file_->sync();
}

void ProgramSettings::AddRecentText(const std::string& path) {
    if (path.empty()) return;
    // Erasing before inserting moves a known name instead of doubling it: A, B, C with C added
    // becomes C, A, B. A new name on a full list makes nine, and the resize drops the oldest.
    recentTexts_.erase(std::remove(recentTexts_.begin(), recentTexts_.end(), path),
                       recentTexts_.end());
    recentTexts_.insert(recentTexts_.begin(), path);
    if (recentTexts_.size() > kRecentTexts) recentTexts_.resize(kRecentTexts);
    SaveRecentTexts();
}

void ProgramSettings::RemoveRecentText(const std::string& path) {
    recentTexts_.erase(std::remove(recentTexts_.begin(), recentTexts_.end(), path),
                       recentTexts_.end());
    SaveRecentTexts();
}

void ProgramSettings::SaveRecentTexts() {
    if (!file_) return;
    QVariantList list;
    // Stored as byte arrays because the constructor skips entries of any other type.
    for (const std::string& path : recentTexts_) list << QByteArray::fromStdString(path);
    file_->setValue(kRecentTextsKey, list);
    // Written now: a program ended by a signal keeps the list too.
    file_->sync();
}
