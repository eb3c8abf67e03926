/*
 * Starts the SDL subsystems and builds the devices on top of them. The file-level switches and key
 * source are consulted only while a device is being created, so changing them does not affect
 * devices that already exist.
 */
#include "platform/input/input_system.h"

#include "platform/input/key_replay.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace plat::input {
namespace {

constexpr const char* kReplayVariable = "VALNERIA_INPUT_REPLAY";

bool g_keyboardCreationFails = false;
bool g_mouseCreationFails = false;
KeySource* g_keySource = nullptr;

} // namespace

void SetDeviceCreationFails(DeviceKind kind, bool fails)
{
    (kind == DeviceKind::Keyboard ? g_keyboardCreationFails : g_mouseCreationFails) = fails;
}

void SetKeySource(KeySource* source)
{
    g_keySource = source;
}

std::unique_ptr<InputSystem> InputSystem::Create()
{
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "input: SDL events cannot be started: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<InputSystem>(new InputSystem);
}

InputSystem::~InputSystem()
{
    // SDL counts subsystem starts, so this must match the single successful start in Create.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

std::unique_ptr<Keyboard> InputSystem::CreateKeyboard()
{
    if (g_keyboardCreationFails)
        return nullptr;
    if (g_keySource)
        return std::make_unique<Keyboard>(*g_keySource);
    const char* replayPath = std::getenv(kReplayVariable);
    // A variable that is set but empty counts as unset and gives the event-driven keyboard.
    if (!replayPath || !*replayPath)
        return std::make_unique<Keyboard>();
    auto replay = KeyReplay::Load(replayPath);
    // A replay that cannot be loaded fails the creation instead of quietly falling back to real
    // key events.
    if (!replay)
        return nullptr;
    return std::make_unique<Keyboard>(std::make_unique<KeyReplay>(std::move(*replay)));
}

std::unique_ptr<Mouse> InputSystem::CreateMouse()
{
    if (g_mouseCreationFails)
        return nullptr;
    return std::make_unique<Mouse>();
}

std::unique_ptr<Joystick> InputSystem::CreateJoystick()
{
    // SDL keeps the joystick's state current while the window is unfocused; the
    // cooperative level alone decides whether it may be read then.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return nullptr;
    // On success the open handle and the subsystem start both pass to the Joystick, whose
    // destructor releases them. Without a handle no such object exists, so the start is undone
    // here.
    SDL_Joystick* joystick = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
    if (!joystick) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return nullptr;
    }
    return std::make_unique<Joystick>(joystick);
}

} // namespace plat::input
