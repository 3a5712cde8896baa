#pragma once

// The names of the cases; bench/run pairs each of ours with its baseline by
// these names. Each is registered at every size as "<name>/<lines>".
inline constexpr char kKeyPalvero[] = "KeyPress/Palvero";
inline constexpr char kKeyBare[] = "KeyPress/BareWidget";
inline constexpr char kWrapPalvero[] = "KeyWrap/Palvero";
inline constexpr char kWrapBare[] = "KeyWrap/BareWidget";
inline constexpr char kNewPagePalvero[] = "KeyNewPage/Palvero";
inline constexpr char kNewPageBare[] = "KeyNewPage/BareWidget";
inline constexpr char kRepairCore[] = "RepairCore/Palvero";
inline constexpr char kRepairWindow[] = "RepairWindow/Palvero";
inline constexpr char kRepairBare[] = "RepairWindow/BareWidget";
inline constexpr char kFold[] = "Repair/Fold";
inline constexpr char kCopy[] = "Repair/Copy";
inline constexpr char kFingerprint[] = "Fingerprint/Palvero";
inline constexpr char kOpenPalvero[] = "Open/Palvero";
inline constexpr char kOpenBare[] = "Open/BareWidget";
inline constexpr char kSavePalvero[] = "Save/Palvero";
inline constexpr char kSaveWriteSyncRename[] = "Save/WriteSyncRename";
inline constexpr char kOneLinePalvero[] = "OpenOneLine/Palvero";
inline constexpr char kOneLineBare[] = "OpenOneLine/BareWidgetBreakingAnywhere";
inline constexpr char kMemoryPalvero[] = "Memory/Palvero";
inline constexpr char kMemoryBare[] = "Memory/BareWidget";
inline constexpr char kMemoryLineBreaksPalvero[] = "MemoryLineBreaks/Palvero";
inline constexpr char kMemoryLineBreaksBudget[] = "MemoryLineBreaks/Budget";

// The spelling check attached (the program as it is) and detached.
inline constexpr char kSpellingKeyPalvero[] = "SpellingKey/Palvero";
inline constexpr char kSpellingKeyDetached[] = "SpellingKey/Detached";
inline constexpr char kSpellingOpenPalvero[] = "SpellingOpen/Palvero";
inline constexpr char kSpellingOpenDetached[] = "SpellingOpen/Detached";

// Finding and going to a page in the window, beside the bare widget's find
// and beside one frame.
inline constexpr char kFindPalvero[] = "Find/Palvero";
inline constexpr char kFindBare[] = "Find/BareWidget";
inline constexpr char kGoToPagePalvero[] = "GoToPage/Palvero";
inline constexpr char kFrameBudget[] = "Frame/Budget";
// A key with the recovery copy's hand-over due at it, and with the copy
// detached.
inline constexpr char kRecoveryKeyPalvero[] = "RecoveryDueKey/Palvero";
inline constexpr char kRecoveryKeyOff[] = "RecoveryDueKey/Off";

// Sizes in bytes of the files with no line break.
inline constexpr int kOneLineSizes[] = {1 << 20, 10 << 20};
// The most lines the editing area holds: the file of bare line breaks opened
// at that limit is measured in the round of the one-line files.
inline constexpr int kLineLimitLines = 2000000;

void RegisterCoreCases(int lines);
void RegisterOneLineCases(int bytes);
void RegisterWindowCases(int lines);
void RegisterMemoryCases(int lines);
void RegisterLineLimitCases(int lines);
void RegisterSaveCases(int lines);
void RegisterSpellingCases(int lines);
void RegisterFindCases(int lines);
void RegisterRecoveryCases(int lines);
void RegisterViewCases();

// The child process of a memory case: loads the file as the window or the
// bare widget would and prints its peak resident memory. `what` is "window"
// or "bare".
int MeasureMemory(const char* what, const char* path);
