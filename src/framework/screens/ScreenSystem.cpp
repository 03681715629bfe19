/*
 * Queues changes to the stack and applies them in one batch per update. The public calls add
 * requests; update takes the queue, runs it through the push and pop helpers, calls on_updated and
 * lets the active screens calculate. The stack holds raw pointers, and a null entry stands for a
 * destroyed screen until a pop removes it. A dying screen reaches forget_screen from its
 * destructor, which withdraws its requests and clears its place.
 */
#include "framework/screens/ScreenSystem.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "framework/screens/Screen.h"
#include "zelvo/failure.h"

namespace zelvo::screens {

struct ScreenSystem::Impl {
    struct Request {
        int command;
        Screen* screen;
    };

    explicit Impl(ScreenSystem& owner) : owner(owner) {}

    void queue(int command, Screen* screen);
    void apply_requests();
    void push_screen(Screen* screen, bool modal);
    void pop_screen(Screen* named);
    void pop_top();
    void cover_top(bool deactivate);
    bool pop_waiting() const;

    ScreenSystem& owner;
    std::vector<Screen*> stack;
    std::vector<Request> requests;
    // The requests being applied: a screen destroyed meanwhile cancels its own.
    std::vector<Request> applying;
    // Every screen built on this system, so that the system's end reaches them.
    std::set<Screen*> members;
};

namespace {

constexpr int kCancelled = -1;

}  // namespace

// The hooks go to the screen on top now, which need not be the one the request names. The request
// is already in the list when they run.
void ScreenSystem::Impl::queue(int command, Screen* screen) {
    requests.push_back({command, screen});
    Screen* top = owner.top_screen();
    if (!top) return;
    if (command != kPopAll && !top->is_modal()) top->on_request_queued_uncovered();
    top->on_request_queued();
}

bool ScreenSystem::Impl::pop_waiting() const {
    return std::any_of(requests.begin(), requests.end(), [](const Request& r) {
        return r.command == kPop || r.command == kPopTo || r.command == kPopAll;
    });
}

void ScreenSystem::Impl::apply_requests() {
    // Requests queued meanwhile wait for the next step.
    applying = std::exchange(requests, {});
    // Empties the list even when an exception leaves the loop, as the one thrown for kReserved
    // does.
    struct Done {
        std::vector<Request>& list;
        ~Done() { list.clear(); }
    } done{applying};
    for (size_t i = 0; i < applying.size(); ++i) {
        // Read only at its turn: a screen destroyed by an earlier request has set its later ones
        // to kCancelled, which falls to the default case.
        const Request r = applying[i];
        switch (r.command) {
            case kPush: push_screen(r.screen, false); break;
            case kPushModal: push_screen(r.screen, true); break;
            case kReserved: throw_exception("NOT IMPLEMENTED");
            case kPop: pop_screen(r.screen); break;
            case kPopAll:
                while (!stack.empty()) pop_top();
                break;
            default: break;
        }
    }
}

void ScreenSystem::Impl::cover_top(bool deactivate) {
    if (stack.empty() || !stack.back()) return;
    Screen* top = stack.back();
    // A screen covered by a modal one stays active, so it goes on calculating, but it still hears
    // on_deactivated.
    if (deactivate) top->set_active(false);
    top->on_deactivated();
}

void ScreenSystem::Impl::push_screen(Screen* screen, bool modal) {
    if (!screen) return;
    cover_top(!modal);
    // A screen that is already on the stack moves to the top instead of getting a second entry.
    stack.erase(std::remove(stack.begin(), stack.end(), screen), stack.end());
    if (modal) screen->mark_modal();
    stack.push_back(screen);
    if (modal)
        owner.attach_modal_screen(screen);
    else
        owner.attach_screen(screen);
    screen->on_activated();
    screen->set_active(true);
}

void ScreenSystem::Impl::pop_top() {
    // Goes on while the uncovered entry is null, so the places of destroyed screens go in the same
    // pop: with A, null, B from the bottom up, one call leaves A.
    do {
        cover_top(true);
        // Called before the entry is removed, so top_screen still returns the leaving screen, or
        // null for a destroyed one.
        owner.detach_top_screen();
        stack.pop_back();
        if (!stack.empty() && stack.back()) {
            Screen* top = stack.back();
            top->on_activated();
            // A screen left active under a modal one hears only on_activated, since set_active
            // finds the flag unchanged.
            top->set_active(true);
        }
    } while (!stack.empty() && !stack.back());
}

void ScreenSystem::Impl::pop_screen(Screen* named) {
    if (stack.empty()) return;
    if (!named || stack.back() == named) {
        pop_top();
        return;
    }
    auto it = std::find(stack.begin(), stack.end(), named);
    if (it == stack.end()) return;  // popped already
    // It heard on_deactivated when it was covered, so only the flag is left to clear; this matters
    // for a screen still active under a modal one.
    named->set_active(false);
    owner.detach_covered_screen(named);
    stack.erase(it);
}

ScreenSystem::ScreenSystem() : impl_(std::make_unique<Impl>(*this)) {}
ScreenSystem::~ScreenSystem() {
    // A screen may outlive the system; without this its destructor would call into a destroyed
    // object.
    for (Screen* s : impl_->members) s->forget_system();
}

void ScreenSystem::add_member(Screen* screen) { impl_->members.insert(screen); }

void ScreenSystem::push_screen(Screen* screen) {
    on_push_requested(screen);
    impl_->queue(kPush, screen);
}

void ScreenSystem::push_modal_screen(Screen* screen) {
    on_push_modal_requested(screen);
    impl_->queue(kPushModal, screen);
}

void ScreenSystem::pop_screen() {
    on_pop_requested();
    impl_->queue(kPop, top_screen());
}

void ScreenSystem::pop_screen(Screen* named) {
    on_pop_requested();
    impl_->queue(kPop, named);
}

// The request names no screen, so the destruction of a screen does not withdraw it.
void ScreenSystem::clear_screens() { impl_->queue(kPopAll, nullptr); }

void ScreenSystem::update() {
    impl_->apply_requests();
    on_updated();
    // Screens may change the stack's length while they calculate.
    for (size_t i = 0; i < impl_->stack.size(); ++i) {
        Screen* s = impl_->stack[i];
        if (s && s->is_active()) s->on_calculate();
    }
}

bool ScreenSystem::empty() const { return impl_->stack.empty(); }
bool ScreenSystem::requests_empty() const { return impl_->requests.empty(); }
Screen* ScreenSystem::top_screen() const { return impl_->stack.empty() ? nullptr : impl_->stack.back(); }
int ScreenSystem::depth() const { return static_cast<int>(impl_->stack.size()); }
// Throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws too.
Screen* ScreenSystem::screen_at(int index) const { return impl_->stack.at(static_cast<size_t>(index)); }

void ScreenSystem::forget_screen(Screen* screen) {
    impl_->members.erase(screen);
    // These are marked, not erased, because apply_requests may be walking the list by index and
    // would skip an entry.
    for (Impl::Request& r : impl_->applying)
        if (r.screen == screen) r.command = kCancelled;
    auto& requests = impl_->requests;
    auto& stack = impl_->stack;
    // A pop of the top screen still pops its place; every other request of the screen goes.
    const bool on_top = !stack.empty() && stack.back() == screen;
    // Without a name the pop survives the erase below and takes whatever is on top when it is
    // applied.
    for (Impl::Request& r : requests)
        if (r.screen == screen && r.command == kPop && on_top) r.screen = nullptr;
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [screen](const Impl::Request& r) { return r.screen == screen; }),
                   requests.end());
    auto it = std::find(stack.begin(), stack.end(), screen);
    if (it == stack.end()) return;
    // No pop is added when one is already waiting: if that one was a pop of this screen, a second
    // would also take the screen below.
    if (screen == stack.back() && screen->is_active() && !impl_->pop_waiting()) {
        on_pop_requested();
        requests.push_back({kPop, nullptr});
    }
    *it = nullptr;
}

}  // namespace zelvo::screens
