#pragma once

#include <QString>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "encoding/text_recoder.h"

class Hunspell;

// The Polish dictionary and the operator's own word list. Words go in and
// come out as Windows-1250 bytes, the editing area's own; the conversions to
// the dictionary's encoding and the list's UTF-8 happen only here.
class SpellChecker {
public:
    // The dictionary pl_PL.aff/pl_PL.dic of `folder`, with the words of the
    // list at `userListPath` (read later, by LoadUserList); none when the
    // folder holds no usable dictionary.
    static std::unique_ptr<SpellChecker> Open(const QString& folder, const QString& userListPath);
    ~SpellChecker();

    // A word longer than LongestWord() is taken as correct: the dictionary
    // holds no word that long, so it is not checked and not marked.
    bool IsCorrect(const std::string& word);
    // The longest word the dictionary can hold, in characters.
    static std::size_t LongestWord();
    // Up to `count` suggestions, the best first.
    std::vector<std::string> Suggestions(const std::string& word, std::size_t count = 5);
    // Accepts the word from now on and appends it to the user's list.
    void AddToUserList(const std::string& word);
    // Reads the user's list; a missing list is an empty one.
    void LoadUserList();

    // Bytes that join letters into one word, from the dictionary's WORDCHARS.
    const std::string& InnerChars() const { return innerChars_; }
    const QString& UserListPath() const { return userListPath_; }

private:
    SpellChecker(std::unique_ptr<Hunspell> dictionary, const std::string& encoding,
                 const QString& userListPath);
    bool AddToDictionary(const std::string& word);
    // A failure of the list is told once in a run, for reading and for writing each.
    void ReportOnce(bool& reported, const QString& text);

    std::unique_ptr<Hunspell> dictionary_;
    palvero::TextRecoder toDictionary_;
    palvero::TextRecoder fromDictionary_;
    palvero::TextRecoder toList_;
    palvero::TextRecoder fromList_;
    std::string innerChars_;
    QString userListPath_;
    std::unordered_map<std::string, bool> known_;
    bool readFailureReported_ = false;
    bool writeFailureReported_ = false;
};

// /usr/share/hunspell, where Debian puts hunspell-pl; the environment
// variable PALVERO_DICTIONARY_DIR replaces it, so that end-to-end tests can
// bring a dictionary of their own or none.
QString DefaultDictionaryFolder();
// palvero/slownik.txt in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share).
QString DefaultUserWordListPath();
