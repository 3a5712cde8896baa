#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The recovery journal's file, shared by its writer and its reader:
//
//   magic "PALVREC\n", then records back to back. A record is
//   checksum  u64  XXH3-64 of the length field and the payload
//   length    u32  bytes in the payload
//   payload        a kind byte, then the kind's fields:
//     'O' owner    u32 version, u32 pid, u64 start time, boot id (the rest)
//     'N' name     the text's name (the rest)
//     'F' file     the opened file as it was on the disk: u64 device, u64 inode,
//                  u64 size, u64 seconds and u32 nanoseconds of its last
//                  change; no fields for a text with no such file (version 2)
//     'B' base     u32 count, then count lines
//     'E' edit     u32 first, u32 removed, u32 inserted, then inserted lines
//   where a line is u32 length and its bytes. Numbers are little-endian.
//
// The owner record comes first, a base before any edit. An edit replaces all
// lines [first, first + removed) of the text so far by the lines it holds.
// A record that is cut off or fails its checksum ends the journal: it was
// being written when the program ended.
namespace palvero::recovery_format {

inline constexpr std::string_view kMagic{"PALVREC\n", 8};
inline constexpr std::uint32_t kVersion = 2;
// Copies of version 1 have no file records and are read as well.
inline constexpr std::uint32_t kOldestVersion = 1;
inline constexpr std::size_t kRecordHead = 12;  // checksum and length

inline constexpr char kOwner = 'O';
inline constexpr char kName = 'N';
inline constexpr char kFile = 'F';
inline constexpr char kBase = 'B';
inline constexpr char kEdit = 'E';

inline void StoreU32(char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

inline void StoreU64(char* at, std::uint64_t value) {
    StoreU32(at, static_cast<std::uint32_t>(value));
    StoreU32(at + 4, static_cast<std::uint32_t>(value >> 32));
}

inline void PutU32(std::string& out, std::uint32_t value) {
    char bytes[4];
    StoreU32(bytes, value);
    out.append(bytes, 4);
}

inline void PutU64(std::string& out, std::uint64_t value) {
    char bytes[8];
    StoreU64(bytes, value);
    out.append(bytes, 8);
}

inline std::uint32_t GetU32(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline std::uint64_t GetU64(const char* at) {
    return GetU32(at) | static_cast<std::uint64_t>(GetU32(at + 4)) << 32;
}

// The checksum of a record: of its length field and payload, which follow
// the checksum itself.
std::uint64_t Checksum(const char* lengthAndPayload, std::size_t size);

}  // namespace palvero::recovery_format
