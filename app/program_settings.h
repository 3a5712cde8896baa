#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

class QSettings;

// The little the program remembers between starts, kept through QSettings
// in the user's configuration folder ($XDG_CONFIG_HOME/palvero/palvero.conf).
// A settings file that is damaged, unreadable or not a regular file is
// ignored, never fatal: the program starts as on its first day, remembers in
// memory only, and leaves that file as it is.
class ProgramSettings {
public:
    ProgramSettings();
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    // Where the settings live, whether they could be used or not.
    static QString FilePath();

    // The folder the open or save dialog was last used in; empty at first.
    const QString& LastFolder() const { return lastFolder_; }
    void SetLastFolder(const QString& folder);

    // The texts last opened or saved, newest first, as the bytes of their
    // names (which need not be UTF-8).
    static constexpr std::size_t kRecentTexts = 8;
    const std::vector<std::string>& RecentTexts() const { return recentTexts_; }
    // Puts `path` first, once; the list keeps kRecentTexts names.
    void AddRecentText(const std::string& path);
    void RemoveRecentText(const std::string& path);

private:
    void SaveRecentTexts();

    // None where the file is ignored.
    std::unique_ptr<QSettings> file_;
    QString lastFolder_;
    std::vector<std::string> recentTexts_;
};
