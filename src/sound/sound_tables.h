#pragma once

// The compiled-in file names that scripts choose sounds by (128 bytes a row).
inline constexpr int kSeFileCount = 22;
inline constexpr int kBgmFileCount = 32;
inline constexpr int kSoundFileNameSize = 128;

extern const char g_seFileTable[kSeFileCount][kSoundFileNameSize];
extern const char g_bgmFileTable[kBgmFileCount][kSoundFileNameSize];
