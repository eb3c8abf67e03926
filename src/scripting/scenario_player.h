#pragma once

#include "ui/char_layer.h"
#include "ui/menu_button.h"
#include "ui/message_window.h"
#include "ui/select_menu.h"

#include <cstdint>
#include <memory>

class cScriptOwner;
class cScriptScreen;
struct TextureHandle;

// What a scenario player does each frame after its layers and windows have stepped.
enum ScriptMode : std::int32_t {
    kScriptModeEnded = 0, // a quest was chosen: nothing runs any more
    kScriptModeRun = 1, // statements run until one yields
    kScriptModeChoice = 3,
    kScriptModeSave = 4,
    kScriptModeQuestSelect = 5,
    kScriptModeSystemMessage = 6,
    kScriptModeYesNo = 7,
    kScriptModeWaitFade = 8,
};

struct SelectMenuDeleter {
    void operator()(cSelectMenu* menu) const { DeleteSelectMenu(menu); }
};

// One running script over the field, in the manner of a visual novel: ten character layers,
// a picture behind them, a transition layer, the message window with its name plate, and the
// sub-screens (choice menu, save screen, quest board, system message, yes/no question) that
// take over the frame while they are open. The script holder of the owner scene creates,
// updates and destroys it; its fields are public, as the scene and the commands use them.
class cScenarioPlayer {
public:
    static constexpr int kLayerCount = 10;
    static constexpr int kVariableCount = 30;
    static constexpr int kChoiceCount = 5;
    static constexpr int kTextBytes = 260;
    // Statements one update runs at most: far above what a frame of a valid script needs
    // (a few hundred), low enough that a script looping without a yield costs a few
    // milliseconds a frame instead of freezing the program.
    static constexpr std::int32_t kStatementBudget = 100000;
    // A script that has run this many statements in one update without a yield also stops
    // once they have taken kRunawayMilliseconds, and so do its following updates from their
    // first statement until it yields: statements that load maps or pictures cost far more
    // than arithmetic, and a loop of them would take seconds a frame within the budget. Valid
    // scripts never get this far, so their frames do not depend on the clock.
    static constexpr std::int32_t kStatementsBeforeTimeLimit = 1000;
    static constexpr std::uint32_t kRunawayMilliseconds = 8;

    cScenarioPlayer();
    ~cScenarioPlayer();
    cScenarioPlayer(const cScenarioPlayer&) = delete;
    cScenarioPlayer& operator=(const cScenarioPlayer&) = delete;

    // The member "script/<name>.bin" of the second archive read into the script buffer: 0,
    // 2 when the buffer cannot be allocated, 3 when the member cannot be read (missing,
    // empty, or a name too long for a member). The first archive is selected afterwards.
    int LoadScriptFile(const char* name);
    // Loads the script and checks its signature; without a valid file the player has no
    // code, so its first step ends it.
    bool OpenScript(const char* name);
    void FreeScript();

    // Opens the message window (hidden) and the script; false when the script cannot be
    // opened.
    bool Start(const char* name);
    // Every layer, picture, transition and sub-screen released; run mode, no waits.
    void ResetScene();
    // Once a frame: layers, picture, message window and transition step, then the mode.
    void Update();
    void UpdateLayers();
    // Executes one statement: 0 to go on in this frame, 1 to yield.
    int Step();
    // Ends the script as the End command does: a window that is open slides out first.
    void EndScript();

    // Presentation. Layer indices outside 0-9 (other than -1 where it means every layer) do
    // nothing.
    void SetLayerImage(int layer, const char* image);
    void ShowLayer(int layer, const char* image, int x, int y, int priority);
    void ClearLayer(int layer);
    void ReleaseLayer(int layer);
    void SetPicture(const char* image);
    // The last presented screen, frozen over the whole screen, vanishes over `frames` frames,
    // through the mask's brightness when a mask is named, else by fading.
    void StartTransition(int frames, const char* mask);
    // The text ("@v" and "@g" substituted) types out in the message window, which slides in
    // when closed; the script then waits for the confirm key.
    void ShowMessage(const char* text);
    void ShowName(const char* name);
    // Opens (non-zero) or closes the message window.
    void ShowMessageWindow(int open);
    void SetScreenTone(int kind);
    // Removes character n of the owner's field (-1: all of them, the player included);
    // the later characters move down by one. Any other n does nothing.
    void RemoveChara(int n);

    // A layer, or null outside 0-9.
    cMenuButton* Layer(int index);
    // A variable's value; 0 outside 0-29.
    std::int32_t ReadVariable(int index) const;
    // Writes a variable; an index outside 0-29 is dropped.
    void WriteVariable(int index, std::int32_t value);

    // Interpreter.
    std::int32_t variables[kVariableCount] = {};
    std::unique_ptr<std::uint8_t[]> scriptBuffer; // the file as read
    std::int32_t scriptSize = 0; // bytes of the file
    const std::uint8_t* codeBase = nullptr; // the buffer after the signature; null without code
    std::int32_t codeSize = 0;
    std::int32_t statementStart = 0; // of the statement being executed
    std::int32_t position = 0; // of the next byte to read, from the code base

    // Presentation.
    cMenuButton layers[kLayerCount];
    TextureHandle* transitionImages[2] = {}; // the frozen screen and the mask
    cCharLayer transitionLayer;
    TextureHandle* pictureImage = nullptr;
    cCharLayer pictureLayer;
    std::int32_t layerWait = -1; // the layer whose tweens the script waits for; -1 none
    cMessageWindow messageWindow; // its `visible` is the window-open flag of the script
    std::int32_t clickPending = 0; // a message waits for the confirm key
    std::int32_t waitCounter = 0; // frames left of a Wait
    std::int32_t choiceValue = 0; // "@v": the last choice, or the value of GetCounter

    // Sub-screens.
    std::unique_ptr<cSelectMenu, SelectMenuDeleter> choiceMenu; // modes 3 and 7
    std::unique_ptr<cScriptScreen> saveScreen; // mode 4
    std::unique_ptr<cScriptScreen> questSelect; // mode 5
    char choiceTexts[kChoiceCount][kTextBytes] = {};
    char systemText[kTextBytes] = {}; // modes 6 and 7; the follow-up script of a chain
    std::int32_t mode = kScriptModeRun;
    cScriptOwner* owner = nullptr;
    std::int32_t modeStep = 0;

    bool done = false; // the script has ended; the holder acts on it
    bool endAfterClose = false; // done follows once the window has slid out
    bool waitCamera = false; // the script waits for the owner's camera tweens
    bool waitCharas = false; // the script waits until every character of the field is idle
    bool chain = false; // systemText names the script that follows this one
    char scriptName[kTextBytes] = {}; // for messages

private:
    void RunMode();
    void HandleClick();
    bool Waiting();
    bool CharasBusy() const;
    void RunStatements();
    void ChoiceMode();
    using ScreenFactory = std::unique_ptr<cScriptScreen> (cScriptOwner::*)();
    bool StepScreen(std::unique_ptr<cScriptScreen>& screen, ScreenFactory make);
    void SaveMode();
    void QuestSelectMode();
    void SystemMessageMode();
    void YesNoMode();
    void WaitFadeMode();
    void StartQuest(std::int32_t quest);
    void OpenChoiceMenu(bool forQuestion);
    int EndOfCode();

    bool runawayReported_ = false;
    bool runningAway_ = false; // the last update ended without a yield
};
