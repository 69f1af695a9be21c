// The byte-order mark that a UTF-8 file's text keeps as its first character (U+FEFF): it is no
// text for the formatting engine, which works on what follows it and leaves it first.
#pragma once

#include "text/TextEdits.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace KeptMark {

// Whether a text that begins at offset `start` of its document begins with the kept mark.
bool opens(QStringView text, qsizetype start);

// `work` on the text past the kept mark, when the text (beginning at offset `start` of its
// document) opens with it, with the mark put back first in the result; otherwise `work` on the
// text as it is.
QString workPastMark(const QString& text, qsizetype start,
                     const std::function<QString(const QString&)>& work);

// The same for work that gives the edits to the text it is given: it is told where that text
// starts in `text` (1 past a kept mark, else 0), to place its edits in `text`.
std::optional<TextEdits> editsPastMark(
    const QString& text, qsizetype start,
    const std::function<std::optional<TextEdits>(const QString& past, qsizetype offset)>& work);

} // namespace KeptMark
