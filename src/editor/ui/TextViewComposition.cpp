// The input method's composition drawn in the text view.
#include "editor/ui/TextViewComposition.h"

#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QTextCharFormat>

#include <algorithm>

void TextViewComposition::show(const QString& text, const QList<QInputMethodEvent::Attribute>& attributes,
                               qsizetype at) {
    cursor_ = int(text.size());
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute& a : attributes) {
        if (a.type == QInputMethodEvent::Cursor) {
            cursor_ = std::clamp(a.start, 0, int(text.size()));
        } else if (a.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = a.value.value<QTextFormat>().toCharFormat();
            if (format.isValid() && a.length > 0) formats.append({a.start, a.length, format});
        }
    }
    if (formats.isEmpty()) {
        QTextCharFormat underline;
        underline.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        formats.append({0, int(text.size()), underline});
    }
    const qsizetype line = model_.lineOf(at);
    text_ = text;
    cache_.setPreedit(line, at - model_.lineStart(line), text, formats);
}

void TextViewComposition::clear() {
    if (text_.isEmpty()) return;
    text_.clear();
    cursor_ = 0;
    cache_.setPreedit(-1, 0, QString(), {});
    host_.repaint();
}

void TextViewComposition::commit() {
    if (text_.isEmpty()) return;
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    inputMethod->commit();
    // fcitx commits only when reset; without the reset its composition would go on at the place
    // clicked.
    if (!text_.isEmpty()) inputMethod->reset();
    // An input method that commits later, or not at all, must not leave its composition drawn.
    clear();
}

qsizetype TextViewComposition::position() const {
    if (text_.isEmpty() || cache_.preeditLine() < 0) return -1;
    return model_.lineStart(cache_.preeditLine()) + cache_.preeditOffset();
}

void TextViewComposition::moved() {
    if (!text_.isEmpty()) host_.compositionCursorMoved();
}
