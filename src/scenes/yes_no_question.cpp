/*
 * Puts a question on the shared system message and polls for the answer through a menu made on
 * demand. The caller keeps the step and the menu pointer between calls, starts with step 0 and
 * calls AnswerYesNo each frame until it stops returning -1.
 */
#include "scenes/yes_no_question.h"

#include "ui/select_menu.h"
#include "ui/system_message.h"

namespace {

constexpr const char kYes[] = "はい";
constexpr const char kNo[] = "いいえ";
constexpr float kQuestionOffset[2] = { 0.0f, -50.0f };
constexpr float kMenuPosition[4] = { 0.0f, 230.0f, 0.0f, 1.0f };

} // namespace

void OpenQuestion(const char* question)
{
    cSystemMessage* message = GetSystemMessage();
    message->SetOffset(kQuestionOffset[0], kQuestionOffset[1]);
    message->SetText(question);
    message->Open();
}

std::int32_t AnswerYesNo(std::int32_t& step, cSelectMenu*& menu)
{
    if (GetSystemMessage()->IsBusy())
        return -1;
    if (step == 0) {
        menu = new cSelectMenu();
        menu->SetPosition(kMenuPosition[0], kMenuPosition[1], kMenuPosition[2], kMenuPosition[3]);
        // The order of the items fixes the answers: yes is 0, no is 1.
        menu->AddItem(kYes);
        menu->AddItem(kNo);
        menu->Open();
        step = 1;
        return -1;
    }
    if (!menu->Update())
        return -1;
    const std::int32_t answer = menu->chosen;
    step = 0;
    DeleteSelectMenu(menu);
    menu = nullptr;
    return answer;
}
