#pragma once

#include "core/task.h"
#include "graphics/particle.h"
#include "platform/gpu/device.h"
#include "ui/char_layer.h"
#include "ui/obj2d.h"

#include <cstdint>

class cSaveLoad;
class cSelectMenu;
struct TextureHandle;

// The images of the title layers, in layer order.
inline constexpr int kTitleLayerCount = 7;
extern const char kTitleLayerImages[kTitleLayerCount][128];

// The title music; PlayBgm with a 30-tick fade-in, which does nothing while it already plays.
void PlayTitleBgm();

// The title: logo and pulsing prompt over a tinted, pulsing background with two particle
// emitters, and the title music. After Z it offers new game, load and quit. Setting it up
// resets the progress record to a new game; its end starts the game task or the quit task.
class cTitleScene {
public:
    enum Layer : int {
        kLogoLayer,
        kPromptLayer,
        kFirstEntryLayer, // new game, load, quit
        kCursorALayer = kFirstEntryLayer + 3,
        kCursorBLayer,
    };
    enum Entry : int {
        kNewGame,
        kLoad,
        kQuit,
    };
    static constexpr int kLayerPriority = 4000; // layer i: + i
    static constexpr int kBackgroundPriority = 200;
    static constexpr int kMaskPriority = 201;
    static constexpr std::uint32_t kMaskColor = 0xFF61D8FFu;
    static constexpr std::uint32_t kSelectedColor = 0xFF00FF00u;
    static constexpr std::uint32_t kUnselectedColor = 0xFF808080u;

    cTitleScene() = default;
    // Deletes the save/load screen and the question menu, starts the next task when one is
    // set, releases the sprites and the textures.
    ~cTitleScene();
    cTitleScene(const cTitleScene&) = delete;
    cTitleScene& operator=(const cTitleScene&) = delete;

    // One step by state, then the mask's animation and both emitters' billboards; true once
    // the state is above 4.
    bool Update();
    void Setup();
    // One step by menu state, then the tweens and scripts of the seven layers.
    void UpdateMenu();
    // Deletes the save/load screen and the question menu and gives back every texture no
    // sprite uses any more.
    void FreeResources();

    gpu::Device* device = nullptr; // given to the emitters
    std::int32_t state = 0; // 0 to 5
    // Of menu states 7 and 8: 0 before the save/load screen or the question menu exists, 1
    // while it runs.
    std::int32_t menuStep = 0;
    TaskCallback nextTask = nullptr; // GameTask or QuitTask
    cSaveLoad* saveLoad = nullptr; // only in menu state 7
    cSelectMenu* questionMenu = nullptr; // only in menu state 8
    cCharLayer layers[kTitleLayerCount];
    TextureHandle* layerTextures[kTitleLayerCount] = {};
    std::int32_t menuState = 0; // 0 to 9
    std::int32_t cursor = kLoad;
    std::int32_t entryCount = 3;
    cCharLayer background;
    cObj2D mask;
    cParticle spark;
    cParticle smoke;
    TextureHandle* backgroundTexture = nullptr;
    TextureHandle* maskTexture = nullptr;
    TextureHandle* sparkTexture = nullptr;
    TextureHandle* smokeTexture = nullptr;

private:
    void SetupLayers();
    void SetupBackdrop();
    void SetupEmitters();
    void SetupCamera();
    void ReleaseSprites();

    void WaitForStart();
    void ShowEntries();
    void ShowCursors();
    void Browse();
    void MoveCursor(int step);
    void ActOnEntry();
    void FadeOutMusic();
    void WaitForFadeOut();
    void Load();
    void AskQuit();
    void WaitForQuestionClosed();
    void ColorEntries();
    cCharLayer& EntryLayer(int entry) { return layers[kFirstEntryLayer + entry]; }
};
