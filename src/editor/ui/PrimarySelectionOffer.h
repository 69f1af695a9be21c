// What the text view offers as X11's PRIMARY selection: the selected text is made only when someone
// asks for it (another program pasting, a middle click), so that selecting costs nothing however
// much is selected.
#pragma once

#include "editor/UndoStack.h"

#include <QMimeData>

#include <memory>

class TextViewController;

class PrimarySelectionOffer : public QMimeData {
    Q_OBJECT

public:
    // Offers what `selection` selects in its text while the controller lives; the clipboard that
    // holds the offer may keep it longer, answering nothing from then on.
    explicit PrimarySelectionOffer(std::weak_ptr<const TextViewController> selection);

    // The selection the user made last: answered while the view's own selection is collapsed (a
    // click leaves PRIMARY as it was), until an edit reaches into it.
    void remember(TextRange range);

    // What the offer answers now: the view's selection, else the one remembered; nothing once the
    // controller is gone.
    TextRange offered() const;
    // How many units of text the offer has made for those who asked.
    qsizetype unitsMade() const { return unitsMade_; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    // The text of offered() as text/plain, checked first against the memory available; nothing
    // when it cannot be had.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    // The remembered selection moves with an edit before it and is forgotten by one that reaches
    // into it.
    void follow(qsizetype position, qsizetype removed, qsizetype added);

    std::weak_ptr<const TextViewController> selection_;
    TextRange remembered_;
    mutable qsizetype unitsMade_ = 0;
};
