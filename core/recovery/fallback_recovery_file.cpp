#include "recovery/fallback_recovery_file.h"

#include <utility>

namespace palvero {

FallbackRecoveryFile::FallbackRecoveryFile(TrustedFolder first,
                                           std::function<TrustedFolder()> openFallback,
                                           const std::string& name,
                                           std::function<void(CopyPlace)> moved)
    : first_(std::make_unique<RecoveryFile>(std::move(first.fd), first.path, name)),
      openFallback_(std::move(openFallback)),
      name_(name),
      moved_(std::move(moved)) {}

RecoveryFile* FallbackRecoveryFile::FileAt(CopyPlace place) {
    if (place == CopyPlace::First) return first_.get();
    if (place != CopyPlace::Fallback) return nullptr;
    if (!fallbackTried_) {
        fallbackTried_ = true;
        TrustedFolder folder = openFallback_ ? openFallback_() : TrustedFolder{};
        if (folder.ok()) {
            fallback_ = std::make_unique<RecoveryFile>(std::move(folder.fd), folder.path, name_);
        }
    }
    return fallback_.get();
}

void FallbackRecoveryFile::MoveTo(CopyPlace place) {
    if (place == place_) return;
    place_ = place;
    if (moved_) moved_(place);
}

bool FallbackRecoveryFile::Put(Write how, const std::vector<std::string>& chunks) {
    if (RecoveryFile* here = FileAt(place_)) {
        const bool written = how == Write::Replace  ? here->Replace(chunks)
                             : how == Write::Append ? here->Append(chunks)
                                                    : here->Keep();
        if (written) {
            // A copy just written again whole (removed under the program)
            // holds the journal too.
            if (how != Write::Append || holder_ == nullptr) holder_ = here;
            return true;
        }
    }
    // The copy moves whole: its journal so far, then what failed to go on it.
    std::vector<std::string> whole;
    if (how != Write::Replace) {
        whole.emplace_back();
        if (holder_ == nullptr || !holder_->ReadBack(whole.front())) {
            MoveTo(CopyPlace::Nowhere);
            return false;
        }
    }
    whole.insert(whole.end(), chunks.begin(), chunks.end());
    for (const CopyPlace place : {CopyPlace::First, CopyPlace::Fallback}) {
        if (place == place_) continue;  // failed just now
        RecoveryFile* there = FileAt(place);
        if (there == nullptr || !there->Replace(whole)) continue;
        // Only now may the old copy go; one left on a failing disk would be
        // offered beside the new one.
        if (holder_ != nullptr && holder_ != there) static_cast<void>(holder_->Remove());
        holder_ = there;
        MoveTo(place);
        return true;
    }
    MoveTo(CopyPlace::Nowhere);
    return false;
}

bool FallbackRecoveryFile::Replace(const std::vector<std::string>& chunks) {
    return Put(Write::Replace, chunks);
}

bool FallbackRecoveryFile::Append(const std::vector<std::string>& chunks) {
    return Put(Write::Append, chunks);
}

bool FallbackRecoveryFile::Keep() {
    // With nothing written there is nothing to keep anywhere.
    if (holder_ == nullptr) return true;
    return Put(Write::Keep, {});
}

bool FallbackRecoveryFile::Remove() {
    bool removed = first_->Remove();
    if (fallback_) removed = fallback_->Remove() && removed;
    holder_ = nullptr;
    return removed;
}

}  // namespace palvero
