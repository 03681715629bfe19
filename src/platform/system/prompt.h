#pragma once
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Two small modal prompts: a one-line text entry and a pick from a list. Without a responder
// (no dialog toolkit on this system) both answer as if cancelled.
struct PromptRequest {
    std::string caption;
    std::string text;   // the entry's initial text (all selected)
    int maxLength = 0;  // longest text an entry answer keeps
    bool list = false;  // a pick from items, not a text entry
    std::vector<std::string> items;
};
struct PromptAnswer {
    bool ok = false;
    std::string text;  // a text entry's answer
    int item = -1;     // the item picked (a double click on it)
};
using PromptHandler = std::function<PromptAnswer(const PromptRequest&)>;
void SetPromptHandler(PromptHandler handler);
PromptAnswer ShowPrompt(const PromptRequest& request);

}  // namespace platform
