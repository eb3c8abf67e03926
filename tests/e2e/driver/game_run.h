#pragma once

#include "platform/input/key_source.h"
#include "scenes/slot_file.h"

#include <filesystem>

// The program itself, run in this process as its main runs it (WinMain), headless, with its
// keyboard reading a key source; and what the runs take from it on the way.
namespace e2e {

enum class Backend { Recording, Gl };

// Makes data/ of the folder hold the built archives (links to build/game/data); a save/
// folder already there is left as it is.
void LinkGameData(const std::filesystem::path& folder);

// In the current folder: SDL's dummy audio, no modal boxes, an instance lock of its own in
// the folder, and either the recording backend on SDL's dummy video or GL on SDL's
// off-screen video (Mesa's software rasteriser); then WinMain with the keyboard reading
// `keys`. WinMain's result.
int RunGame(plat::input::KeySource& keys, Backend backend);

// The back buffer, which between two frames holds the frame last presented, as a PNG file.
// False (with a message on stderr) without a device or when it cannot be read or written.
bool WriteScreenshot(const std::filesystem::path& png);

// The progress record in the slot file's layout (with a zero time in its header), written
// to or read from a file.
bool WriteProgressRecord(const std::filesystem::path& file);
bool ReadProgressRecord(const std::filesystem::path& file, SaveSlotFile& out);

} // namespace e2e
