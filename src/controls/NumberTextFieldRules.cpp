// The digits field's key and text rules.
#include "controls/NumberTextFieldRules.h"

namespace NumberTextFieldRules {

namespace {
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
} // namespace

bool keyAllowed(int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    // Ctrl is tested before the key itself, so every Ctrl combination passes, whatever its key.
    if (modifiers & Qt::ControlModifier) return true;
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        return true;
    default:
        // Any other key passes only when its text is exactly one character from '0' to '9';
        // non-ASCII digits and multi-character input are refused.
        return text.size() == 1 && isAsciiDigit(text.at(0));
    }
}

QString digitsOnly(const QString& text, int* cursor) {
    QString digits;
    digits.reserve(text.size());
    int removedBefore = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isAsciiDigit(text.at(i)))
            digits.append(text.at(i));
        else if (cursor && i < *cursor)
            ++removedBefore;
    }
    if (cursor) *cursor -= removedBefore;
    return digits;
}

} // namespace NumberTextFieldRules
