#pragma once
#include <climits>
#include <string>

#include "engine/widgets/ButtonWidget.h"
#include "engine/widgets/DialogButton.h"
#include "engine/widgets/Widget.h"

namespace Plinth {

class Font;
class Image;

class DialogListener {
public:
    virtual ~DialogListener() = default;
    virtual void OnDialogButtonPressed(int dialogId, int buttonId) = 0;
    virtual void OnDialogButtonReleased(int dialogId, int buttonId) = 0;
};

// Button ids of the dialog's own buttons.
enum { DIALOG_BUTTON_FIRST = 1000, DIALOG_BUTTON_SECOND = 1001 };

// Button modes.
enum { DIALOG_YES_NO = 1, DIALOG_OK_CANCEL = 2, DIALOG_FOOTER_BUTTON = 3 };

// The engine's message box: a draggable panel with header, wrapped lines, footer and up to two
// buttons. The buttons are top-level widgets of the manager, kept beside the dialog.
// Colours: 0 header, 1 lines, 2 footer, 3 button label, 4 button label under the pointer,
// 5 box fill and 6 box outline without a component image.
class Dialog : public Widget, public ButtonListener {
public:
    enum : int { ID_YES = DIALOG_BUTTON_FIRST, ID_NO = DIALOG_BUTTON_SECOND };

    DialogListener* mDialogListener;
    Image* mComponentImage;
    DialogButton* mFirstButton = nullptr;   // owned
    DialogButton* mSecondButton = nullptr;  // owned
    std::string mHeader;
    std::string mFooter;
    std::string mLines;
    int mButtonMode;
    Font* mHeaderFont = nullptr;  // owned
    Font* mLinesFont = nullptr;   // owned
    int mLinesAlignment = 0;
    int mExtraLineSpacing = 0;
    int mButtonHeight;
    int mBackgroundLeft = 0;
    int mBackgroundTop = 0;
    int mBackgroundRight = 0;
    int mBackgroundBottom = 0;
    int mContentLeft = 24;
    int mContentTop = 24;
    int mContentRight = 24;
    int mContentBottom = 24;
    int mHeaderSpacing = 10;
    bool mDragging = false;
    int mDragX = 0;
    int mDragY = 0;
    int mId;
    bool mModal;
    int mResult = INT_MAX;  // none yet
    int mButtonGap = 8;
    int mButtonSideMargin = 0;

    Dialog(Image* componentImage, Image* buttonImage, int id, bool modal, const std::string& header,
           const std::string& lines, const std::string& footer, int buttonMode);
    ~Dialog() override;

    void AttachToManager(WidgetManager* manager) override;
    void DetachFromManager(WidgetManager* manager) override;
    void Paint(Graphics& g) override;
    void OnStackingChanged() override;
    void SetColor(int index, const Color& color) override;
    void SetBounds(int x, int y, int width, int height) override;
    void OnPointerPress(int x, int y, int code) override;
    void OnPointerReleased(int x, int y) override;
    void OnPointerDrag(int x, int y) override;

    virtual void SetButtonFont(Font& font);
    virtual void SetHeaderFont(Font& font);
    virtual void SetLinesFont(Font& font);
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal() { return mModal; }
    // Steps the application until a button gives a result, the dialog is detached or the
    // application stops; INT_MAX when no result came.
    virtual int WaitForResult(bool closeWhenDone);

    void OnButtonPressed(int id) override;
    void OnButtonReleased(int id) override;

private:
    void EnsureFonts();
};

}  // namespace Plinth
