#pragma once

#include <cstdint>

class cSelectMenu;

// The yes/no questions of the screens: the question on the system message, placed above the
// menu, and the menu of "はい" and "いいえ" under it.

// Places the system message at (0, -50) with the question and opens it.
void OpenQuestion(const char* question);

// One frame of the answer. Nothing while the system message is busy; then, with step 0, the
// menu is made at (0, 230) and opened (step 1); with step 1 it runs. In the frame in which a
// choice has been made the menu is deleted, step is 0 again and the answer is returned: 0 yes,
// 1 no (also a cancel). -1 until then. The owner closes the system message.
std::int32_t AnswerYesNo(std::int32_t& step, cSelectMenu*& menu);
