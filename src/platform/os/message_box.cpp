/*
 * Reports an error on stderr first and then, unless the environment forbids it, in an SDL box that
 * blocks until dismissed. A failure to show the box is itself only printed.
 */
#include "platform/os/message_box.h"

#include "platform/text/cp932.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

bool IsNonInteractive()
{
    const char* value = std::getenv("VALNERIA_NONINTERACTIVE");
    return value && std::strcmp(value, "1") == 0;
}

void ShowErrorBox(const char* textCp932, const char* captionCp932)
{
    // A null text or caption becomes an empty string here.
    const std::string text = Cp932ToUtf8(textCp932 ? textCp932 : "");
    const std::string caption = Cp932ToUtf8(captionCp932 ? captionCp932 : "");
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (IsNonInteractive())
        return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) != 0)
        std::fprintf(stderr, "(the message box could not be shown: %s)\n", SDL_GetError());
}

} // namespace plat
