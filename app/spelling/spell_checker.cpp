#include "spell_checker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <hunspell.hxx>

#include "dialogs.h"
#include "file_names.h"
#include "formats/word_list_file.h"

namespace {

constexpr char kTextEncoding[] = "CP1250";
constexpr char kListEncoding[] = "UTF-8";
// Words seen are remembered; a text of many distinct words starts afresh
// rather than grow without bound.
constexpr std::size_t kMostKnownWords = 200000;

}  // namespace

std::unique_ptr<SpellChecker> SpellChecker::Open(const QString& folder,
                                                 const QString& userListPath) {
    const QString aff = QDir(folder).filePath(QStringLiteral("pl_PL.aff"));
    const QString dic = QDir(folder).filePath(QStringLiteral("pl_PL.dic"));
    if (!QFileInfo(aff).isReadable() || !QFileInfo(dic).isReadable()) return nullptr;
    auto dictionary = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                 QFile::encodeName(dic).constData());
    const std::string encoding = dictionary->get_dict_encoding();
    std::unique_ptr<SpellChecker> checker(
        new SpellChecker(std::move(dictionary), encoding, userListPath));
    if (!checker->toDictionary_.Valid() || !checker->fromDictionary_.Valid()) return nullptr;
    return checker;
}

SpellChecker::SpellChecker(std::unique_ptr<Hunspell> dictionary, const std::string& encoding,
                           const QString& userListPath)
    : dictionary_(std::move(dictionary)),
      toDictionary_(kTextEncoding, encoding),
      fromDictionary_(encoding, kTextEncoding),
      toList_(kTextEncoding, kListEncoding),
      fromList_(kListEncoding, kTextEncoding),
      userListPath_(userListPath) {
    // WORDCHARS may name letters too; only what is no letter joins words.
    if (auto chars = fromDictionary_.Convert(dictionary_->get_wordchars_cpp())) {
        innerChars_ = *chars;
    }
}

SpellChecker::~SpellChecker() = default;

std::size_t SpellChecker::LongestWord() {
    // Hunspell refuses words of MAXWORDLEN bytes or more; in UTF-8 its limit
    // is higher and a letter takes at most two bytes, so this holds for both.
    return MAXWORDLEN - 1;
}

bool SpellChecker::IsCorrect(const std::string& word) {
    // A "word" of thousands of letters (a file of one line) is nobody's
    // misspelling; checking it would only cost time and memory.
    if (word.size() > LongestWord()) return true;
    const auto found = known_.find(word);
    if (found != known_.end()) return found->second;
    if (known_.size() >= kMostKnownWords) known_.clear();
    const auto converted = toDictionary_.Convert(word);
    // A word the dictionary's alphabet cannot write is none of its words.
    const bool correct = converted && dictionary_->spell(*converted);
    known_.emplace(word, correct);
    return correct;
}

std::vector<std::string> SpellChecker::Suggestions(const std::string& word, std::size_t count) {
    std::vector<std::string> result;
    const auto converted = toDictionary_.Convert(word);
    if (!converted) return result;
    for (const std::string& suggestion : dictionary_->suggest(*converted)) {
        if (result.size() == count) break;
        const auto back = fromDictionary_.Convert(suggestion);
        if (back && std::find(result.begin(), result.end(), *back) == result.end()) {
            result.push_back(*back);
        }
    }
    return result;
}

bool SpellChecker::AddToDictionary(const std::string& word) {
    const auto converted = toDictionary_.Convert(word);
    if (!converted || converted->empty()) return false;
    dictionary_->add(*converted);
    known_.erase(word);
    return true;
}

void SpellChecker::AddToUserList(const std::string& word) {
    if (!AddToDictionary(word)) return;
    const auto line = toList_.Convert(word);
    const bool written = line && QDir().mkpath(QFileInfo(userListPath_).absolutePath()) &&
                         palvero::AppendLine(FileNameBytes(userListPath_), *line);
    if (!written) {
        ReportOnce(writeFailureReported_,
                   QStringLiteral("Nie można zapisać słownika użytkownika: ") +
                       QDir::toNativeSeparators(userListPath_));
    }
}

void SpellChecker::LoadUserList() {
    const palvero::ReadOutcome list = palvero::ReadWordList(FileNameBytes(userListPath_));
    // No list yet is the usual start, not a failure.
    if (list.failure == palvero::ReadFailure::CannotOpen &&
        (list.error == ENOENT || list.error == ENOTDIR)) {
        return;
    }
    if (!list.ok()) {
        ReportOnce(readFailureReported_,
                   QStringLiteral("Nie można odczytać słownika użytkownika: ") +
                       QDir::toNativeSeparators(userListPath_));
        return;
    }
    for (const QByteArray& raw : QByteArray::fromStdString(list.bytes).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty()) continue;
        // A word the text could not hold could never be typed: skip it.
        if (const auto word = fromList_.Convert(std::string_view(line.constData(), line.size()))) {
            AddToDictionary(*word);
        }
    }
}

void SpellChecker::ReportOnce(bool& reported, const QString& text) {
    if (reported) return;
    reported = true;
    ShowMessage(text);
}

QString DefaultDictionaryFolder() {
    const QString folder = qEnvironmentVariable("PALVERO_DICTIONARY_DIR");
    return folder.isEmpty() ? QStringLiteral("/usr/share/hunspell") : folder;
}

QString DefaultUserWordListPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("palvero/slownik.txt"));
}
