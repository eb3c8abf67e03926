#include <gtest/gtest.h>

#include <cstdlib>

// Tests never open a real display, audio device or modal box unless a test asks for one.
int main(int argc, char** argv)
{
    setenv("VALNERIA_NONINTERACTIVE", "1", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
