// The find and replace fields of the find panel and the row editor: a small text view that draws
// invisible characters as red substitutes in a code font at the find-font-size preference.
#pragma once

#include "controls/ui/OpensOnce.h"
#include "editor/ui/QuimbrelTextView.h"

#include <functional>

// The same text view as a document's, in a small configuration: the substitutes of the
// invisible-character mapping in "InvisiblesFindPanel-R", the text in "SourceHanCodeJP-Regular",
// both at forPlefs::pFindFontSize as it is when the area opens; line spacing 6 and a tab every 28
// points; colours of the present appearance. The view has no automatic substitutions, spelling
// or smart insertion to switch off. Every signal of the view reaches the holder as usual.
class TextAreaFind : public OpensOnce<QuimbrelTextView> {
    Q_OBJECT
public:
    // `alerts` shows the view's alerts (see QuimbrelTextView).
    explicit TextAreaFind(Other::AlertSink& alerts, QWidget* parent = nullptr);

    // The area's text: a short field's, so a copy of it costs nothing.
    QString string() const { return copyOfWholeText(); }

    // A text view without a default paragraph style gets line spacing 6 and a tab every 28
    // points; one with a style keeps it. Then the font, when given, becomes the view's.
    static void setTabAndLineSpace(QuimbrelTextView* textView, const QFont* font);
    void setCoolScrollbar();

    // The area's text view (the area itself) and its substitute table; the find panel sets new
    // fonts on both and the Find command applies the mapping to the table (then update()).
    QuimbrelTextView* myTextView = nullptr;
    InvisiblesLayoutManager* myLayoutManager = nullptr;
    QFont myFont;
    // True from the focus coming in until it leaves for anything but a pop-up menu.
    bool isFocused = false;

    // The window's handlers of a key typed in the area (the key as text; Tab and Shift+Tab both
    // give a tab) and of a mouse press in it (x, y in the area): true consumes the event, false
    // lets the area handle it as usual.
    std::function<bool(const QString& key)> KeyDown;
    std::function<bool(int x, int y)> MouseDown;

Q_SIGNALS:
    void Open();
    void GotFocus();
    void LostFocus();

protected:
    // The opening, then Open.
    void opening() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void followAppearance();
};
