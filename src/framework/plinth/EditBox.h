#pragma once
#include <functional>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "engine/widgets/EditWidget.h"

namespace zelvo::plinth {

// A skinned single-line text field: the engine's edit widget placed, coloured and given its
// font from the skin, attached to a screen's root widget. It takes its input from the engine's
// widget manager, not from the framework's events.
class EditBox : public Plinth::EditWidget {
public:
    // Needs the font "<path>/font"; the image "<path>" is an optional background.
    EditBox(Plinth::WidgetContainer* parent, const std::string& skin_path);
    ~EditBox() override;

    std::string text() const { return mText; }
    void set_focus();
    // -1: unlimited.
    void set_max_chars(int count) { mMaxChars = count; }
    // Enter pressed: the text as it stands.
    void set_on_commit(std::function<void(const std::string&)> callback) { on_commit_ = std::move(callback); }
    // After every typed character.
    void set_on_change(std::function<void()> callback) { on_change_ = std::move(callback); }

    void Paint(Plinth::Graphics& g) override;
    void OnCharTyped(char c) override;

    // The listener's filters end here; an edit box allows everything.
    virtual bool allow_key(int key);
    virtual bool allow_char(char c);
    virtual bool allow_text(const std::string& text);

    // Runs the commit callback with the text as it stands.
    void committed();
    const std::string& skin_path() const { return skin_path_; }

private:
    void build();

    std::string skin_path_;
    Plinth::SharedImageHandle background_;
    std::function<void(const std::string&)> on_commit_;
    std::function<void()> on_change_;
    Plinth::WidgetContainer* parent_;
};

namespace impl {

class EBListener : public Plinth::EditListener {
public:
    void OnTextCommitted(int id, const std::string& text) override;
    bool AllowKey(int id, int key) override;
    bool AllowChar(int id, char c) override;
    bool AllowText(int id, const std::string& text) override;
};

}  // namespace impl

}  // namespace zelvo::plinth
