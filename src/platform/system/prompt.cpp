/*
 * Passes prompts to one shared handler and checks what comes back, so callers need not. The
 * handler is copied under the lock and runs outside it, which lets it open a further prompt.
 */
#include "platform/system/prompt.h"

#include <mutex>

namespace platform {

namespace {
std::mutex& PromptLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
PromptHandler& InstalledPrompt() {
    static PromptHandler* h = new PromptHandler;
    return *h;
}
}  // namespace

void SetPromptHandler(PromptHandler handler) {
    std::lock_guard<std::mutex> lock(PromptLock());
    InstalledPrompt() = std::move(handler);
}

PromptAnswer ShowPrompt(const PromptRequest& request) {
    PromptHandler handler;
    {
        std::lock_guard<std::mutex> lock(PromptLock());
        handler = InstalledPrompt();
    }
    if (!handler) return {};
    PromptAnswer answer = handler(request);
    // The limit counts bytes; 0 or less means no limit.
    if (answer.ok && request.maxLength > 0 && static_cast<int>(answer.text.size()) > request.maxLength)
        answer.text.resize(static_cast<size_t>(request.maxLength));
    // An accepted pick is a valid index into items; an empty list therefore always ends as
    // cancelled.
    if (answer.ok && request.list &&
        (answer.item < 0 || answer.item >= static_cast<int>(request.items.size())))
        answer.ok = false;
    return answer;
}

}  // namespace platform
