// What the text view offers as X11's PRIMARY selection, as the clipboard and as a drag's data: the
// selected text is made only when someone asks for it (another program pasting or taking a drop, a
// middle click), so that selecting, copying and dragging cost nothing however much is selected.
//
// Another program gets UTF-8 bytes (or COMPOUND_TEXT, as Xlib writes it), made once per offer
// within the memory bound, as long work when large, and sent by the program's own transport
// (XSelectionOwner): Qt converts no text for it. A paste or a drop inside the program reads the
// document itself (textToPaste). The copied or dragged text is kept, before an edit reaches into
// it or its view goes, by sharing the document's storage: nothing is made then.
#pragma once

#include "clipboard/ui/XSelectionOwner.h"
#include "editor/UndoStack.h"

#include <QByteArray>
#include <QMimeData>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

class KeptText;
class TextViewController;

namespace LongWork {
class Host;
}

class SelectionOffer : public QMimeData, public XSelectionOwner::Offer {
    Q_OBJECT

public:
    // PRIMARY follows the view's selection; the clipboard holds the range that was copied, and
    // keeps its text when an edit is about to reach into it or the view goes; a drag holds the
    // range dragged as the clipboard does (its target asks after the drop, when a move within the
    // document may have changed it), and lists COMPOUND_TEXT among its forms, as a drag's forms
    // are its type list.
    enum class Kind { Primary, Clipboard, Drag };

    // Offers what `selection` selects in its text while the controller lives; the clipboard that
    // holds the offer may keep it longer, answering nothing from then on (PRIMARY) or the text it
    // kept (the clipboard).
    explicit SelectionOffer(std::weak_ptr<const TextViewController> selection, Kind kind = Kind::Primary);
    // The clipboard's offer of a text of the program's own that no document holds (the trimmed
    // clipboard text): its bytes are made as a copied range's are, as long work shown by the host
    // that `longWorkHost` answers when large; a paste inside the program gets the text itself.
    SelectionOffer(QString text, std::function<LongWork::Host&()> longWorkHost);

    Kind kind() const { return kind_; }

    // PRIMARY: the selection the user made last, answered while the view's own selection is
    // collapsed (a click leaves PRIMARY as it was), until an edit reaches into it. The clipboard:
    // the range copied; a drag: the range dragged.
    void remember(TextRange range);

    // What the offer answers now from the document: the view's selection, else the one remembered
    // (PRIMARY), or the range copied or dragged; nothing once the controller is gone or the text
    // was kept.
    TextRange offered() const;
    // How many units of text the offer has made as text for those inside the program who asked.
    qsizetype unitsMade() const { return unitsMade_; }
    // The same for all offers so far, those gone too.
    static qint64 unitsMadeByAll();
    // How many times the offer has made its UTF-8 bytes, and how many bytes it made in all.
    int bytesMadeTimes() const { return bytesMadeTimes_; }
    qint64 bytesMade() const { return bytesMade_; }
    // Whether the clipboard's text was kept (the document changed inside it, or went).
    bool keptText() const { return kept_; }

    // The text for a paste inside the program: read from the document, or from the text kept.
    // Empty when nothing is offered. Allocates within the memory bound of the caller's scope and
    // throws std::bad_alloc (TooLarge) past it.
    QString textToPaste() const;
    // How many units the offer holds now.
    qsizetype unitsOffered() const;
    // Calls `stretch` with the offered text in order, read where it lies (the document, the text
    // kept or held), a piece of its storage at a time (which may part a surrogate pair): for a
    // reader of the program's own that needs no copy of it.
    void readOffered(const std::function<void(QStringView)>& stretch) const;
    // A paste inside the program reads the program's own offer from its document (textToPaste);
    // nullopt for data that is no offer of the program's. What every paste hands the clipboard's
    // reader (ClipboardText::OwnOfferReader).
    static std::optional<QString> ownOfferText(const QMimeData& data);

    // Called once, on the window's thread, when a text for another program first could not be made
    // within the memory available (that program gets nothing): a drag's user learns it so.
    void setWhenTooLarge(std::function<void()> told) { whenTooLarge_ = std::move(told); }

    // The clipboard's (or a drag's) text is kept now, if it was not yet: its document is about to
    // change inside it, or to go. The document's storage is shared, so that this costs a little per
    // chunk of it.
    void keepText();

    // For another program, on the window's thread while no long work runs: the UTF-8 bytes and the
    // COMPOUND_TEXT (each made once per offer, within the memory bound), and Latin-1 for a small
    // text (a large one gets nothing: it may hold much that Latin-1 cannot).
    XSelectionOwner::Texts textsFor(XTextForm::Forms forms) override;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    // text/plain and its UTF-8 forms: for the program's own widgets (a string asked) the text; as
    // bytes (Qt answering another program where the program's own transport cannot) the UTF-8
    // bytes of a small text only, which Qt may convert on the window's thread, and so for a drag's
    // COMPOUND_TEXT; nothing when it cannot be had within the memory bound.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    bool offersText() const;
    // The remembered selection moves with an edit before it and is forgotten by one that reaches
    // into it (PRIMARY); the copied range moves with an edit before it (the clipboard).
    void follow(qsizetype position, qsizetype removed, qsizetype added);
    void beforeChange(qsizetype position, qsizetype removed);
    // The bytes of a form made last, and which text they are of: the range, and the document's
    // edits then.
    struct Made {
        QByteArray bytes;
        TextRange range;
        quint64 edits = 0;
        bool have = false;
    };
    // Whether `made` holds the bytes of the text offered now.
    bool current(const Made& made) const;
    // The UTF-8 bytes of the offered text, made now unless made already for this text. Throws
    // std::bad_alloc when they pass the memory available. A large text is made as long work.
    QByteArray utf8Bytes() const;
    // The same for COMPOUND_TEXT, as Xlib writes it; nullopt where Xlib cannot write it.
    std::optional<QByteArray> compoundTextBytes() const;
    LongWork::Host& longWorkHost() const;

    std::weak_ptr<const TextViewController> selection_;
    Kind kind_;
    TextRange remembered_;
    mutable Made utf8_, compoundText_;
    std::function<void()> whenTooLarge_;
    // The clipboard's text kept, sharing the document's storage.
    std::shared_ptr<const KeptText> keptText_;
    // The text offered when no document holds it.
    std::optional<QString> held_;
    std::function<LongWork::Host&()> heldHost_;
    quint64 edits_ = 0;
    bool kept_ = false;
    mutable qsizetype unitsMade_ = 0;
    mutable int bytesMadeTimes_ = 0;
    mutable qint64 bytesMade_ = 0;
};
