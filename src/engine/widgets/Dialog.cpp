/*
 * Lays out, paints and runs a message dialog with a header, wrapped text, a footer and up to two
 * buttons. The buttons are attached to the widget manager beside the dialog, not inside it, so the
 * dialog must bring them along whenever it is attached, detached, placed or restacked. Button
 * events arrive through the listener interface and go on to the dialog listener; a release also
 * sets mResult, which ends WaitForResult. Fonts are made when first needed, and both measuring and
 * painting skip text whose font is missing.
 */
#include "engine/widgets/Dialog.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/WidgetHost.h"
#include "engine/widgets/WidgetManager.h"

namespace Plinth {

namespace {

// Clamps into [lo, hi]; a range that is inverted (a panel too small or too large for its
// margins) gives its middle.
int ClampRange(int v, int lo, int hi) {
    if (hi < lo) return (lo + hi) / 2;
    return std::clamp(v, lo, hi);
}

}  // namespace

Dialog::Dialog(Image* componentImage, Image* buttonImage, int id, bool modal, const std::string& header,
               const std::string& lines, const std::string& footer, int buttonMode)
    : mDialogListener(nullptr),
      mComponentImage(componentImage),
      mHeader(header),
      mFooter(footer),
      mLines(lines),
      mButtonMode(buttonMode),
      mButtonHeight(buttonImage ? buttonImage->GetHeight() : 24),
      mId(id),
      mModal(modal) {
    // Without a current host the listener stays null, and button events then only set the result.
    if (WidgetHost* host = WidgetHost::Current()) mDialogListener = host->GetDialogListener();
    mSeeThrough = true;
    mNoCover = true;
    mPriority = 1;
    const char* labels[2] = {nullptr, nullptr};
    if (buttonMode == DIALOG_YES_NO) {
        labels[0] = "YES";
        labels[1] = "NO";
    } else if (buttonMode == DIALOG_OK_CANCEL) {
        labels[0] = "OK";
        labels[1] = "CANCEL";
    }
    if (labels[0] || buttonMode == DIALOG_FOOTER_BUTTON) {
        mFirstButton = new DialogButton(buttonImage, DIALOG_BUTTON_FIRST, this);
        // In the footer-button mode the footer text becomes the label, which is why measuring and
        // painting leave the footer out in that mode.
        mFirstButton->mLabel = labels[0] ? labels[0] : footer;
    }
    if (labels[1]) {
        mSecondButton = new DialogButton(buttonImage, DIALOG_BUTTON_SECOND, this);
        mSecondButton->mLabel = labels[1];
    }
    // Entries 3 and 4 colour the button labels: white on a button image, black on the plain grey
    // bevel.
    const int label = buttonImage ? 255 : 0;
    const int colors[7][3] = {{255, 255, 255},       {255, 255, 0}, {255, 255, 255}, {label, label, label},
                              {label, label, label}, {80, 80, 80},  {255, 255, 255}};
    // Runs after the buttons exist, because SetColor hands entries 3 and 4 on to them.
    for (int i = 0; i < 7; ++i) SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2]));
}

Dialog::~Dialog() {
    // Detached here, while the overrides that take the buttons along still run.
    if (mParent) mParent->DetachChild(this);
    delete mFirstButton;
    delete mSecondButton;
    delete mHeaderFont;
    delete mLinesFont;
}

void Dialog::EnsureFonts() {
    WidgetHost* host = GetHost();
    if (!host) return;
    if (!mHeaderFont) mHeaderFont = host->CreateSystemFont("SansSerif", 14);
    if (!mLinesFont) mLinesFont = host->CreateSystemFont("SansSerif", 12);
}

void Dialog::AttachToManager(WidgetManager* manager) {
    Widget::AttachToManager(manager);
    for (DialogButton* b : {mFirstButton, mSecondButton})
        if (b) manager->AttachChild(b);
}

void Dialog::DetachFromManager(WidgetManager* manager) {
    Widget::DetachFromManager(manager);
    for (DialogButton* b : {mFirstButton, mSecondButton})
        if (b) manager->DetachChild(b);
}

void Dialog::OnStackingChanged() {
    if (!mManager) return;
    // As siblings, the buttons would otherwise be left behind in the order and could end up
    // covered by the dialog.
    for (DialogButton* b : {mFirstButton, mSecondButton})
        if (b) mManager->PlaceAbove(b, this);
}

void Dialog::SetColor(int index, const Color& color) {
    Widget::SetColor(index, color);
    for (DialogButton* b : {mFirstButton, mSecondButton}) {
        if (!b) continue;
        // Dialog colour 3 is the button's normal label and colour 4 its label under the pointer.
        if (index == 3) b->SetColor(0, color);
        if (index == 4) b->SetColor(1, color);
    }
}

void Dialog::SetButtonFont(Font& font) {
    for (DialogButton* b : {mFirstButton, mSecondButton})
        if (b) b->SetFont(font);
}

void Dialog::SetHeaderFont(Font& font) {
    delete mHeaderFont;
    mHeaderFont = font.Clone();
}

void Dialog::SetLinesFont(Font& font) {
    delete mLinesFont;
    mLinesFont = font.Clone();
}

void Dialog::SetBounds(int x, int y, int width, int height) {
    Widget::SetBounds(x, y, width, height);
    if (!mFirstButton) return;
    // Button positions include the dialog's own x and y, since the buttons share its parent.
    int bottom = y + height - mContentBottom - mBackgroundBottom - mButtonHeight;
    int left = x + mBackgroundLeft + mContentLeft;
    int inner = width - mContentRight - mBackgroundRight - mBackgroundLeft - mContentLeft;
    if (mSecondButton) {
        // With 300 pixels inside, a gap of 10 and side margins of 5, each button gets (300 - 10 -
        // 10) / 2 = 140.
        int w = (inner - mButtonGap - 2 * mButtonSideMargin) / 2;
        mFirstButton->SetBounds(left + mButtonSideMargin, bottom, w, mButtonHeight);
        mSecondButton->SetBounds(mFirstButton->mX + w + mButtonGap, bottom, w, mButtonHeight);
    } else {
        mFirstButton->SetBounds(left, bottom, inner, mButtonHeight);
    }
}

// Adds up the same parts that Paint draws, so a change of spacing in one must be matched in the
// other. The variable any records whether something stands above, which decides if a gap is added.
int Dialog::GetPreferredHeight(int width) {
    EnsureFonts();
    int h = mContentTop + mContentBottom + mBackgroundBottom + mBackgroundTop;
    bool any = false;
    if (!mHeader.empty() && mHeaderFont) {
        h += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        any = true;
    }
    if (!mLines.empty() && mLinesFont) {
        if (any) h += mHeaderSpacing;
        Graphics g;
        g.SetFont(mLinesFont);
        // Must be the width Paint wraps to, including the 4 pixels for its margin of 2 on either
        // side, or the lines would break differently and the height would be wrong.
        h += MeasureWrappedText(g,
                                width - mContentRight - mContentLeft - mBackgroundRight - mBackgroundLeft - 4,
                                mLines, mLinesFont->GetLineSpacing() + mExtraLineSpacing);
        any = true;
    }
    if (!mFooter.empty() && mButtonMode != DIALOG_FOOTER_BUTTON && mHeaderFont) {
        if (any) h += 8;
        h += mHeaderFont->GetLineSpacing();
        any = true;
    }
    if (mFirstButton) {
        if (any) h += 8;
        h += mButtonHeight + 8;
    }
    return h;
}

void Dialog::Paint(Graphics& g) {
    EnsureFonts();
    if (mComponentImage) {
        g.DrawImageFramed(Rect(mBackgroundLeft, mBackgroundTop, mWidth - mBackgroundRight - mBackgroundLeft,
                               mHeight - mBackgroundBottom - mBackgroundTop),
                          mComponentImage);
    } else {
        g.SetColor(GetColor(6));
        // With no component image the dialog is a bordered box set in by 12 pixels, and the
        // half-transparent strips in the right and bottom margins are its shadow. They start 24
        // pixels in, so the shadow looks offset from the box.
        g.DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g.SetColor(GetColor(5));
        g.FillRect(13, 13, mWidth - 26, mHeight - 26);
        g.SetColor(Color(0, 0, 0, 128));
        g.FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g.FillRect(24, mHeight - 12, mWidth - 24, 12);
    }
    int y = mContentTop + mBackgroundTop;
    if (!mHeader.empty() && mHeaderFont) {
        g.SetFont(mHeaderFont);
        g.SetColor(GetColor(0));
        // Subtracting the ascent padding moves the header up by the blank space above its letters;
        // the step to the text below leaves out the same amount.
        PaintCenteredTextLine(nullptr, g, y + mHeaderFont->GetAscent() - mHeaderFont->GetAscentPadding(),
                              mHeader);
        y += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding() + mHeaderSpacing;
    }
    int linesHeight = 0;
    if (mLinesFont) {
        g.SetFont(mLinesFont);
        g.SetColor(GetColor(1));
        // The returned height places the footer, so the text has to be painted first.
        linesHeight = PaintWrappedText(
            g,
            Rect(mBackgroundLeft + mContentLeft + 2, y,
                 mWidth - mContentRight - mBackgroundLeft - mContentLeft - mBackgroundRight - 4, 0),
            mLines, mLinesFont->GetLineSpacing() + mExtraLineSpacing, mLinesAlignment);
    }
    if (!mFooter.empty() && mButtonMode != DIALOG_FOOTER_BUTTON && mHeaderFont) {
        g.SetFont(mHeaderFont);
        g.SetColor(GetColor(2));
        PaintCenteredTextLine(nullptr, g, y + linesHeight + mHeaderFont->GetLineSpacing() + 8, mFooter);
    }
}

void Dialog::OnPointerPress(int x, int y, int code) {
    // Other codes, such as a double or right click, start no drag. The stored point is where the
    // pointer holds the dialog, measured from its corner.
    if (code == 1) {
        SelectCursor(2);
        mDragging = true;
        mDragX = x;
        mDragY = y;
    }
    Widget::OnPointerPress(x, y, code);
}

void Dialog::OnPointerDrag(int x, int y) {
    if (!mDragging) return;
    int screenW = mManager ? mManager->mWidth : 0;
    int screenH = mManager ? mManager->mHeight : 0;
    // At most 8 pixels may leave the screen on each side: a 300 wide dialog on an 800 wide screen
    // moves between -8 and 508. One 900 wide has an inverted range and is centred at -50.
    int newX = ClampRange(mX + x - mDragX, -8, screenW - mWidth + 8);
    int newY = ClampRange(mY + y - mDragY, -8, screenH - mHeight + 8);
    // If the edge stopped the dialog, the grip moves to where the pointer now is on it. From x 0
    // with grip 50, a pointer at 30 asks for -20, gets -8, and the grip becomes 38. An unhindered
    // move leaves a grip inside the limits unchanged. This has to be worked out before MoveTo
    // changes mX and mY.
    mDragX = ClampRange(x + mX - newX, 8, mWidth - 9);
    mDragY = ClampRange(y + mY - newY, 8, mHeight - 9);
    MoveTo(newX, newY);
}

void Dialog::OnPointerReleased(int x, int y) {
    (void)x, (void)y;
    if (!mDragging) return;
    SelectCursor(0);
    mDragging = false;
}

int Dialog::WaitForResult(bool closeWhenDone) {
    WidgetHost* host = GetHost();
    if (!host) return mResult;
    // Runs application steps from inside this call, so the rest of the program goes on while the
    // caller waits. INT_MAX stands for no answer yet; the loop also ends when the dialog loses its
    // manager or the application stops, and INT_MAX may then be returned.
    while (mManager && mResult == INT_MAX && host->ApplicationStep()) {}
    // Copied before closing, as closing gives the dialog up for deletion.
    int result = mResult;
    if (closeWhenDone) host->CloseDialog(mId);
    return result;
}

void Dialog::OnButtonPressed(int id) {
    // Other ids are ignored, so a further button reporting here neither reaches the listener nor
    // ends the wait.
    if (id != DIALOG_BUTTON_FIRST && id != DIALOG_BUTTON_SECOND) return;
    if (mDialogListener) mDialogListener->OnDialogButtonPressed(mId, id);
}

void Dialog::OnButtonReleased(int id) {
    if (id != DIALOG_BUTTON_FIRST && id != DIALOG_BUTTON_SECOND) return;
    // Set before the listener is told, so the listener already finds the answer in the dialog.
    mResult = id;
    if (mDialogListener) mDialogListener->OnDialogButtonReleased(mId, id);
}

}  // namespace Plinth
