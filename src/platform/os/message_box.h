#pragma once

namespace plat {

// A modal error box with an OK button and no owner window. Text and caption are CP932.
// The message is always printed to stderr as well (UTF-8, "caption: text"). When the
// environment sets VALNERIA_NONINTERACTIVE=1 only the stderr line is written, so that
// headless runs never block. Returns once the box is dismissed (or at once).
void ShowErrorBox(const char* textCp932, const char* captionCp932);

// True when VALNERIA_NONINTERACTIVE is set to 1.
bool IsNonInteractive();

} // namespace plat
