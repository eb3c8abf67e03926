#pragma once

// Game start-up after the main window exists: links the devices into the system context,
// starts them, seeds the random generator, starts the task pool with the first scene and
// sets up the managers. 1 on success; 0 when a device could not be started (its message
// has been shown).
int InitGame();

// Starts the graphics, sound and input devices in that order and takes the first frame
// mark. 1 on success; 0 after showing the failing device's message.
int StartDevices();

// The messages shown when the sound device or the input devices cannot be created.
inline constexpr char kSoundDeviceFailedText[] = "「DirectSoundの初期化に失敗しました。」";
inline constexpr char kInputDevicesFailedText[]
    = "「DirectInputの初期化に失敗しました。\nキーボートまたはマウスが\n接続されていない可能性があります。」";
inline constexpr char kErrorCaption[] = "エラー";
