#include "formats/set_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/text_mode_stream.h"
#include "files/writable_file.h"
#include "pages/zero_filled.h"

namespace palvero {

std::string WrapSetTitle(const std::string& title) {
    if (title.size() <= kFirstTitleLineLimit) return title;
    std::string wrapped;
    wrapped.reserve(title.size() + title.size() / 8);
    std::size_t start = 0;
    std::size_t limit = kFirstTitleLineLimit;
    // Each round looks only at one line's characters, so a long title costs
    // one pass: the handler runs on every keystroke.
    while (title.size() - start > limit) {
        std::size_t next = start + limit;  // hard break when the line has no space
        for (std::size_t i = start + limit; i > start; --i) {
            if (title[i - 1] == ' ') {
                next = i;
                break;
            }
        }
        wrapped.append(title, start, next - start);
        wrapped += kSetLineEnd;
        start = next;
        limit = kTitleLineLimit;
    }
    wrapped.append(title, start, std::string::npos);
    return wrapped;
}

bool SetNumberHasPathSeparator(const std::string& setNumber) {
    return setNumber.find_first_of("/\\") != std::string::npos;
}

std::string SetFilePathFor(const std::string& setNumber) {
    return std::string(kSetFolder) + '/' + setNumber + ".txt";
}

bool SetFileExists(const std::string& path) {
    struct stat info {};
    if (path.find('\0') != std::string::npos) return false;
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string SetTitleBlock(const std::string& wrappedTitle) {
    std::string block = "<T>";
    block += kSetLineEnd;
    block += wrappedTitle;
    block += kSetLineEnd;
    block += "</T>";
    block += kSetLineEnd;
    block += "<Z>";
    block += kSetLineEnd;
    return block;
}

std::string SetEntry(const std::string& textNumber, const std::string& pageCount) {
    return ZeroFilled(textNumber, kSetTextNumberWidth) + ';' +
           ZeroFilled(pageCount, kSetPageCountWidth) + ';' + kSetLineEnd;
}

SetFileStream::~SetFileStream() {
    Close();
}

bool SetFileStream::Open(const std::string& path) {
    Close();
    // Never "w" as fopen() means it: a FIFO or a device at the path must be
    // neither waited on nor cut, only refused.
    WritableFile file;
    if (!OpenWritableFile(path, O_WRONLY, file)) return false;
    if (!file.created && ::ftruncate(file.fd.Get(), 0) != 0) return false;
    // A crash must not lose the name of a file whose entries are synced.
    if (file.created && !SyncFolder(file.where)) {
        const int error = errno;
        ::unlinkat(file.where.folder.Get(), file.where.name.c_str(), 0);
        errno = error;
        return false;
    }
    fd_ = file.fd.Release();
    length_ = 0;
    return true;
}

bool SetFileStream::Append(const std::string& text) {
    if (fd_ < 0) return false;
    const std::string bytes = TextModeBytes(text);
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd_) == 0) {
        length_ += static_cast<off_t>(bytes.size());
        return true;
    }
    const int error = errno;
    // Leave no part of this text behind, and write the next one where it began.
    if (::ftruncate(fd_, length_) == 0) {
        ::lseek(fd_, length_, SEEK_SET);
        ::fsync(fd_);
    }
    errno = error;
    return false;
}

bool SetFileStream::Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    length_ = 0;
    return ok;
}

}  // namespace palvero
