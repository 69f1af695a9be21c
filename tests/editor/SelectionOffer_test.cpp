// The offer of the selection to PRIMARY and the clipboard, over a model and its controller, asked
// directly as the clipboard asks it: the selection's text when asked, the selection remembered
// while the view's own is collapsed, nothing once the controller is gone or when the memory
// available cannot take the text. Another program gets bytes made once per offer, which Qt sends
// as they are (no text is converted for it). Copy offers the selection without making its text,
// which is kept when an edit reaches into it or the view goes; a paste reads the program's own
// offer from its document, and another program's text within the memory bound, with an alert when
// it would not fit or did not arrive. The offscreen platform has no PRIMARY selection: selecting
// there offers nothing.
#include "editor/ui/SelectionOffer.h"

#include "LayoutCacheSupport.h"
#include "MemoryAvailable.h"
#include "TestSupport.h"

#include "clipboard/ui/ClipboardText.h"
#include "editor/TextBuffer.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/TextLayoutCache.h"
#include "editor/ui/TextViewController.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// A text with `start, length` selected and offered, the selection remembered as selectionToPrimary
// remembers it.
struct Offered {
    TextModel model;
    TextLayoutCache cache{model};
    tovtest::NoGeometry geometry;
    std::optional<TextViewController> selection;
    std::unique_ptr<SelectionOffer> offer;

    Offered(const QString& text, qsizetype start, qsizetype length) {
        model.setText(text);
        selection.emplace(model, cache, geometry);
        selection->selectRange(start, length);
        offer = selection->offerSelection();
        offer->remember(selection->selectedRange());
    }
};

// What Qt gets when it asks the offer for `mimeType` in the form `type`, as the clipboard asks.
QVariant askedBy(const SelectionOffer& offer, const QString& mimeType, QMetaType type) {
    struct Asker : SelectionOffer {
        static QVariant ask(const SelectionOffer& offer, const QString& mimeType, QMetaType type) {
            return (offer.*&Asker::retrieveData)(mimeType, type);
        }
    };
    return Asker::ask(offer, mimeType, type);
}

// Text of every UTF-8 length, a surrogate pair and a lone surrogate (which Qt writes as '?').
const QString kMixed = QStringLiteral(u"one αβγ 日本語 ") + QString::fromUtf16(u"\U0001F600 x\xD800y z");

// What another program gets of the clipboard's text, as bytes; nothing when it holds none.
QByteArray clipboardBytes() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? data->data(QStringLiteral("text/plain")) : QByteArray();
}

// Another program's clipboard: `text`, or text announced that never arrives; with `bytes` also
// as UTF-8 bytes by name, as Qt reads them from a program that offers them so. Counts the strings
// it gave.
class ForeignText : public QMimeData {
public:
    explicit ForeignText(std::optional<QString> text, bool bytes = false)
        : text_(std::move(text)), bytes_(bytes) {}
    QStringList formats() const override {
        return bytes_ ? QStringList{QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")}
                      : QStringList{QStringLiteral("text/plain")};
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }
    mutable int stringsGiven = 0;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (!hasFormat(mimeType) || !text_) return {};
        if (mimeType == QStringLiteral("text/plain")) {
            ++stringsGiven;
            return *text_;
        }
        return type.id() == QMetaType::QString ? QVariant() : QVariant(text_->toUtf8());
    }

private:
    std::optional<QString> text_;
    bool bytes_;
};

} // namespace

TEST(SelectionOffer, AnswersTheSelectionAsItIsWhenAsked) {
    Offered o(QStringLiteral(u"one αβγ three"), 4, 3);
    EXPECT_EQ(o.offer->unitsMade(), 0) << "nothing is made before someone asks";
    EXPECT_EQ(o.offer->formats(),
              (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")}));
    EXPECT_TRUE(o.offer->hasText());
    EXPECT_EQ(o.offer->text(), QStringLiteral(u"αβγ"));
    EXPECT_EQ(o.offer->data(QStringLiteral("text/plain")), QStringLiteral(u"αβγ").toUtf8());
    EXPECT_EQ(o.offer->unitsMade(), 3) << "the text was made for another program";
    EXPECT_EQ(o.offer->bytesMadeTimes(), 1);
    // The selection extended after the offer: the offer reads it as it is then.
    o.selection->setSelection(4, 13);
    EXPECT_EQ(o.offer->text(), QStringLiteral(u"αβγ three"));
    EXPECT_TRUE(o.offer->data(QStringLiteral("text/html")).isEmpty());
}

TEST(SelectionOffer, ACollapsedSelectionLeavesTheOneRememberedUntilAnEditReachesIntoIt) {
    // "two" is remembered; the selection then collapses at the start and the text is edited.
    const struct Case {
        const char* what;
        qsizetype start, length;
        const char16_t* replacement;
        const char16_t* answer;
    } cases[] = {
        {"no edit", 0, 0, u"", u"two"},
        {"insertion before it", 0, 0, u"zero ", u"two"},
        {"replacement that ends where it starts", 0, 4, u"1 ", u"two"},
        {"insertion where it ends", 7, 0, u"!", u"two"},
        {"edit after it", 8, 5, u"3", u"two"},
        {"insertion inside it", 5, 0, u"x", u""},
        {"deletion across its start", 2, 3, u"", u""},
        {"replacement of it", 4, 3, u"2", u""},
        {"a new text loaded", 0, 13, u"four five six", u""},
    };
    for (const Case& c : cases) {
        Offered o(QStringLiteral("one two three"), 4, 3);
        o.selection->setSelection(0, 0);
        if (c.length > 0 || *c.replacement) {
            ASSERT_TRUE(o.model.replace(c.start, c.length, QString::fromUtf16(c.replacement))) << c.what;
        }
        EXPECT_EQ(o.offer->text(), QString::fromUtf16(c.answer)) << c.what;
        EXPECT_EQ(o.offer->hasText(), *c.answer != 0) << c.what;
    }
    // A selection that is not collapsed is answered before the one remembered.
    Offered o(QStringLiteral("one two three"), 4, 3);
    o.selection->setSelection(0, 3);
    EXPECT_EQ(o.offer->text(), QStringLiteral("one"));
}

TEST(SelectionOffer, AnswersNothingOnceTheControllerIsGone) {
    Offered o(QStringLiteral("one two three"), 4, 3);
    o.selection.reset();
    EXPECT_TRUE(o.offer->formats().isEmpty());
    EXPECT_FALSE(o.offer->hasText());
    EXPECT_TRUE(o.offer->text().isEmpty());
    EXPECT_TRUE(o.offer->data(QStringLiteral("text/plain")).isEmpty());
    EXPECT_EQ(o.offer->unitsMade(), 0);
}

// Another program may ask from inside long work's pumps, while the text may be half rewritten: it
// gets nothing then, and the text once the work has ended.
TEST(SelectionOffer, AnswersNothingWhileLongWorkRuns) {
    Offered o(QStringLiteral("one two three"), 4, 3);
    {
        LongWork::Unshown host;
        const LongWork::Scope work(host, QStringLiteral("work"), false);
        EXPECT_TRUE(o.offer->text().isEmpty());
        EXPECT_EQ(o.offer->unitsMade(), 0);
    }
    EXPECT_EQ(o.offer->text(), QStringLiteral("two"));
}

// Another program asks for bytes: they are made once per offer by the program's own writer and
// handed to Qt as bytes, so that Qt converts no text on the window's thread; the program's own
// widgets, which ask for a string, get the text.
TEST(SelectionOffer, AnotherProgramGetsBytesMadeOncePerOfferThatQtDoesNotConvert) {
    Offered o(kMixed + kMixed, 0, 2 * kMixed.size());
    const QByteArray expected = QString(kMixed + kMixed).toUtf8();
    for (const char* form : {"text/plain", "text/plain;charset=utf-8", "text/plain"}) {
        const QVariant answer =
            askedBy(*o.offer, QString::fromLatin1(form), QMetaType(QMetaType::QByteArray));
        EXPECT_EQ(answer.metaType().id(), QMetaType::QByteArray) << form << ": Qt would convert a string";
        EXPECT_EQ(answer.toByteArray(), expected) << form;
    }
    EXPECT_EQ(o.offer->bytesMadeTimes(), 1) << "the bytes were made for each request";
    EXPECT_EQ(o.offer->bytesMade(), expected.size());
    EXPECT_EQ(o.offer->unitsMade(), 0) << "a text was made for another program";
    // A longer selection is another text: made again, once.
    o.selection->setSelection(0, o.model.length() - 1);
    EXPECT_EQ(o.offer->data(QStringLiteral("text/plain")), expected.chopped(1));
    EXPECT_EQ(o.offer->data(QStringLiteral("text/plain")), expected.chopped(1));
    EXPECT_EQ(o.offer->bytesMadeTimes(), 2);
    // A string asked for: the text, unit for unit.
    const QVariant text = askedBy(*o.offer, QStringLiteral("text/plain"), QMetaType(QMetaType::QString));
    EXPECT_EQ(text.metaType().id(), QMetaType::QString);
    EXPECT_EQ(text.toString(), QString(kMixed + kMixed).chopped(1));
}

// The bytes take their own size (counted first) and the writer's room for a stretch; a string for
// the program's own widgets takes two bytes a unit, a third of the memory available at most. An
// offer that the memory available cannot take answers nothing, allocates nothing, and the program
// goes on.
TEST(SelectionOffer, AnswersNothingWhenTheMemoryAvailableCannotTakeTheText) {
    const QString text(1000, u'x');
    const struct Case {
        qint64 available;
        qsizetype bytes, units;
    } cases[] = {{4 * 1000 - 1, 0, 0}, {4 * 1000, 1000, 0}, {6 * 1000, 1000, 1000}};
    for (const Case& c : cases) {
        Offered o(text, 0, text.size());
        const tovtest::Available available(c.available);
        EXPECT_EQ(o.offer->data(QStringLiteral("text/plain")).size(), c.bytes) << c.available;
        EXPECT_EQ(o.offer->bytesMade(), c.bytes) << c.available;
        EXPECT_EQ(o.offer->text().size(), c.units) << c.available;
        EXPECT_EQ(o.offer->unitsMade(), c.units) << c.available;
    }
}

// Copy offers the selection as the clipboard without making its text. The clipboard keeps the text
// copied before an edit reaches into it (a cut), or when the view goes, by sharing the document's
// storage: nothing is made then, and the bytes are made once, when someone asks; an edit before it
// moves it.
TEST(ClipboardOffer, CopyOffersTheSelectionAndKeepsItsTextBeforeAnEditReachesIntoIt) {
    tovtest::RecordingAlertSink alerts;
    const QString text = QStringLiteral("one ") + kMixed + QStringLiteral(" three");
    const QString copied = kMixed;
    const struct Case {
        const char* what;
        qsizetype start, length;
        const char16_t* replacement;
        bool keptByEdit;
    } cases[] = {
        {"no edit", 0, 0, u"", false},
        {"insertion before it", 0, 0, u"zero ", false},
        {"insertion where it starts", 4, 0, u"x", false},
        {"insertion where it ends", 4 + copied.size(), 0, u"!", false},
        {"edit after it", 4 + copied.size() + 1, 5, u"3", false},
        {"insertion inside it", 6, 0, u"x", true},
        {"deletion across its start", 2, 3, u"", true},
        {"its deletion (a cut)", 4, copied.size(), u"", true},
        {"a new text loaded", -1, 0, u"", true},
    };
    for (const Case& c : cases) {
        auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
        view->setString(text);
        view->setSelectedRange(4, copied.size());
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QPointer<const SelectionOffer> offer =
            qobject_cast<const SelectionOffer*>(QGuiApplication::clipboard()->mimeData());
        ASSERT_TRUE(offer) << c.what << ": Ctrl+C put a copy of the text on the clipboard";
        EXPECT_EQ(offer->bytesMadeTimes(), 0) << c.what;
        EXPECT_EQ(offer->unitsMade(), 0) << c.what;
        if (c.start < 0) {
            view->setString(QStringLiteral("four five six"));
        } else if (c.length > 0 || *c.replacement) {
            ASSERT_TRUE(view->model()->replace(c.start, c.length, QString::fromUtf16(c.replacement)))
                << c.what;
        }
        EXPECT_EQ(offer->keptText(), c.keptByEdit) << c.what;
        EXPECT_EQ(offer->bytesMadeTimes(), 0) << c.what << ": the edit made the bytes";
        EXPECT_EQ(clipboardBytes(), copied.toUtf8()) << c.what;
        EXPECT_EQ(offer->textToPaste(), copied) << c.what;
        view.reset();
        ASSERT_TRUE(offer) << c.what;
        EXPECT_TRUE(offer->keptText()) << c.what;
        EXPECT_EQ(clipboardBytes(), copied.toUtf8()) << c.what << ", once the view is gone";
        EXPECT_EQ(offer->textToPaste(), copied) << c.what << ", once the view is gone";
        EXPECT_EQ(offer->bytesMadeTimes(), 1) << c.what;
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// A drag's data offers the range dragged, whatever the selection does afterwards (the target asks
// after the drop, when a move within the document has changed it), listing COMPOUND_TEXT besides
// text/plain; it keeps its text before an edit reaches into it, and makes nothing until asked.
TEST(DragOffer, OffersTheRangeDraggedAndKeepsItsTextBeforeAnEditReachesIntoIt) {
    const QString text = QStringLiteral("one ") + kMixed + QStringLiteral(" three");
    const QString dragged = kMixed;
    const struct Case {
        const char* what;
        qsizetype start, length;
        const char16_t* replacement;
        bool kept;
    } cases[] = {
        {"no edit", 0, 0, u"", false},
        {"insertion before it", 0, 0, u"zero ", false},
        {"edit after it", 4 + dragged.size() + 1, 5, u"3", false},
        {"insertion inside it", 6, 0, u"x", true},
        {"its move to the end (deleted after the insertion)", text.size(), 0, u"", true},
    };
    for (const Case& c : cases) {
        Offered o(text, 4, dragged.size());
        const std::unique_ptr<SelectionOffer> drag = o.selection->offerForDrag();
        EXPECT_EQ(drag->kind(), SelectionOffer::Kind::Drag);
        EXPECT_EQ(drag->formats(), (QStringList{QStringLiteral("text/plain"),
                                                QStringLiteral("text/plain;charset=utf-8"),
                                                QStringLiteral("COMPOUND_TEXT")}));
        o.selection->setSelection(0, 3);
        if (c.start == text.size()) {
            ASSERT_TRUE(o.model.replace(text.size(), 0, dragged)) << c.what;
            ASSERT_TRUE(o.model.replace(4, dragged.size(), QString())) << c.what;
        } else if (c.length > 0 || *c.replacement) {
            ASSERT_TRUE(o.model.replace(c.start, c.length, QString::fromUtf16(c.replacement))) << c.what;
        }
        EXPECT_EQ(drag->keptText(), c.kept) << c.what;
        EXPECT_EQ(drag->bytesMadeTimes(), 0) << c.what << ": the bytes were made before anyone asked";
        EXPECT_EQ(drag->textToPaste(), dragged) << c.what;
        EXPECT_EQ(SelectionOffer::ownOfferText(*drag), std::optional<QString>(dragged)) << c.what;
        EXPECT_EQ(askedBy(*drag, QStringLiteral("text/plain;charset=utf-8"), QMetaType(QMetaType::QByteArray)),
                  QVariant(dragged.toUtf8()))
            << c.what;
    }
}

// A key typed over a large copied selection, and the closing of its view, keep the copied text by
// sharing the document's storage: no bytes are made and hardly a unit is copied until another
// program asks, which then gets the text as it was copied.
TEST(ClipboardOffer, AKeyOverALargeCopiedTextOrItsViewsClosingMakesNothing) {
    QString text;
    while (text.size() < (3 << 20))
        text += QStringLiteral(u"line of the copied text, 日本語 ") + QString::fromUtf16(u"\U0001F600\n");
    const qsizetype start = 7;
    const QString copied = text.mid(start, text.size() - 2 * start);
    for (const bool close : {false, true}) {
        auto view = std::make_unique<QuimbrelTextView>(tovtest::installedAlerts());
        view->setString(text);
        view->setSelectedRange(start, copied.size());
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QPointer<SelectionOffer> offer =
            qobject_cast<SelectionOffer*>(const_cast<QMimeData*>(QGuiApplication::clipboard()->mimeData()));
        ASSERT_TRUE(offer);
        const qint64 copiedUnits = view->model()->unitsCopied();
        if (close) {
            view.reset();
        } else {
            QTest::keyClick(view.get(), Qt::Key_X);
            ASSERT_EQ(view->model()->length(), text.size() - copied.size() + 1);
            EXPECT_LT(view->model()->unitsCopied() - copiedUnits, 8 * TextBuffer::kMaxChunk)
                << "the copied text was copied";
        }
        ASSERT_TRUE(offer);
        EXPECT_TRUE(offer->keptText()) << close;
        EXPECT_EQ(offer->bytesMadeTimes(), 0) << close << ": the bytes were made before anyone asked";
        const XSelectionOwner::Texts texts = offer->textsFor(XTextForm::Form::Utf8 | XTextForm::Form::Latin1);
        EXPECT_TRUE(texts.offered);
        const auto utf8 = texts.bytes.find(XTextForm::Form::Utf8);
        ASSERT_TRUE(utf8 != texts.bytes.end()) << close;
        EXPECT_TRUE(utf8->second == copied.toUtf8()) << close << ": " << utf8->second.size() << " bytes";
        EXPECT_FALSE(texts.bytes.contains(XTextForm::Form::Latin1)) << close << ": a large text as Latin-1";
        EXPECT_EQ(offer->bytesMadeTimes(), 1) << close;
        EXPECT_TRUE(offer->textToPaste() == copied) << close;
    }
}

// Ctrl+V of the program's own offer reads its document: no bytes and no text are made for it, in
// the same view or another, and a cut text pastes back as it was.
TEST(ClipboardOffer, APasteOfTheProgramsOwnOfferReadsTheDocument) {
    tovtest::RecordingAlertSink alerts;
    QuimbrelTextView from{tovtest::installedAlerts()}, to{tovtest::installedAlerts()};
    from.setString(QStringLiteral("one ") + kMixed + QStringLiteral(" three"));
    to.setString(QStringLiteral("[]"));
    from.setSelectedRange(4, kMixed.size());
    QTest::keyClick(&from, Qt::Key_C, Qt::ControlModifier);
    const auto* offer = qobject_cast<const SelectionOffer*>(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(offer);
    to.setSelectedRange(1, 0);
    QTest::keyClick(&to, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(to.model()->text(), QStringLiteral("[") + kMixed + QStringLiteral("]"));
    from.setSelectedRange(0, 0);
    QTest::keyClick(&from, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(from.model()->text(), kMixed + QStringLiteral("one ") + kMixed + QStringLiteral(" three"));
    EXPECT_EQ(offer->bytesMadeTimes(), 0);
    EXPECT_EQ(offer->unitsMade(), 0);
    // Cut, then paste back where it was: unit for unit, though another program gets the lone
    // surrogate, which has no UTF-8 form, as '?'.
    from.setSelectedRange(0, kMixed.size());
    QTest::keyClick(&from, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(from.model()->text(), QStringLiteral("one ") + kMixed + QStringLiteral(" three"));
    EXPECT_EQ(clipboardBytes(), kMixed.toUtf8());
    QTest::keyClick(&from, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(from.model()->text(), kMixed + QStringLiteral("one ") + kMixed + QStringLiteral(" three"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// A paste that the memory available cannot take, of the program's own offer or of another
// program's text, shows the memory alert naming Paste; another program's text announced that does
// not arrive is said so. The document stays as it was each time.
TEST(ClipboardOffer, APasteThatWouldNotFitOrDidNotArriveSaysSoAndChangesNothing) {
    const QString large(4000, u'x');
    const struct Case {
        const char* what;
        bool own;
        std::optional<QString> foreign;
        qint64 available;
        const char* alert;
    } cases[] = {
        {"own offer", true, std::nullopt, 1000, "“Paste” could not be completed"},
        {"another program's text", false, large, 1000, "“Paste” could not be completed"},
        {"another program's text that did not arrive", false, std::nullopt, -1, "did not arrive whole"},
        {"another program's empty text", false, QString(), -1, "did not arrive whole"},
    };
    for (const Case& c : cases) {
        tovtest::RecordingAlertSink alerts;
        QuimbrelTextView from{tovtest::installedAlerts()}, to{tovtest::installedAlerts()};
        from.setString(large);
        to.setString(QStringLiteral("kept"));
        if (c.own) {
            from.setSelectedRange(0, large.size());
            QTest::keyClick(&from, Qt::Key_C, Qt::ControlModifier);
        } else {
            QGuiApplication::clipboard()->setMimeData(new ForeignText(c.foreign));
        }
        {
            std::optional<tovtest::Available> available;
            if (c.available >= 0) available.emplace(c.available);
            QTest::keyClick(&to, Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(to.model()->text(), QStringLiteral("kept")) << c.what;
        EXPECT_FALSE(to.model()->canUndo()) << c.what;
        ASSERT_EQ(alerts.alerts.size(), 1) << c.what;
        EXPECT_TRUE(alerts.alerts[0].message.contains(QString::fromUtf8(c.alert)))
            << c.what << ": " << alerts.alerts[0].message.toStdString();
    }
    // Another program's text that fits is pasted; offered as UTF-8 bytes by name, it is decoded
    // by the program itself: Qt converts no text.
    for (const bool bytes : {false, true}) {
        QuimbrelTextView to{tovtest::installedAlerts()};
        auto* foreign = new ForeignText(kMixed, bytes);
        QGuiApplication::clipboard()->setMimeData(foreign);
        QTest::keyClick(&to, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(to.model()->text(), bytes ? QString::fromUtf8(kMixed.toUtf8()) : kMixed) << bytes;
        EXPECT_EQ(foreign->stringsGiven, bytes ? 0 : 1) << bytes;
    }
}

// Another program's text offered as UTF8_STRING only (as xclip offers it), which Qt's clipboard
// would hand over only as a string it converted: the bytes are read from the X server (answered
// here for it) and decoded by the program itself, within the memory bound; Qt converts no text.
// An owner that refuses them but gives Latin-1 (STRING) has that read and decoded by the program
// too; one that gives neither leaves the text to Qt.
TEST(ClipboardOffer, AnotherProgramsUtf8StringIsDecodedByTheProgramNotConvertedByQt) {
    using Kind = ClipboardText::Answer::Kind;
    const QString small = QString::fromUtf8(kMixed.toUtf8());
    QString large;
    while (large.size() < (3 << 20) / 2)
        large += QStringLiteral(u"行 αβ line ") + QString::fromUtf16(u"\U0001F600\n");
    const QByteArray malformed = QByteArray::fromHex("61ffc362");    // a, a stray byte, a cut sequence, b
    const QByteArray latin1 = QByteArray::fromHex("636166e920fc0a"); // "café ü" and a line break
    const QByteArray largeLatin1(2 << 20, '\xe9');
    const struct Case {
        const char* what;
        Kind kind;
        QByteArray bytes;
        qint64 available; // -1: as measured
        QString pasted;   // empty: the document stays as it was
        const char* alert;
        int stringsGiven;
        bool latin1 = false;
    } cases[] = {
        {"a small text", Kind::Bytes, small.toUtf8(), -1, small, nullptr, 0},
        {"a large text", Kind::Bytes, large.toUtf8(), -1, large, nullptr, 0},
        {"a C string", Kind::Bytes, QByteArray("abc", 4), -1, QStringLiteral("abc"), nullptr, 0},
        {"bytes not well formed", Kind::Bytes, malformed, -1, QString::fromUtf8(malformed), nullptr, 0},
        {"a text past the memory available", Kind::Bytes, QByteArray(4000, 'x'), 1000, QString(),
         "“Paste” could not be completed", 0},
        {"an owner that stopped answering", Kind::DidNotArrive, {}, -1, QString(), "did not arrive whole", 0},
        {"an empty text", Kind::Bytes, {}, -1, QString(), "did not arrive whole", 0},
        {"a Latin-1 offer", Kind::Bytes, latin1, -1, QString::fromLatin1(latin1), nullptr, 0, true},
        {"a large Latin-1 offer", Kind::Bytes, largeLatin1, -1, QString::fromLatin1(largeLatin1), nullptr, 0,
         true},
        {"an offer in neither form", Kind::NotOffered, {}, -1, small, nullptr, 1},
    };
    for (const Case& c : cases) {
        tovtest::RecordingAlertSink alerts;
        QuimbrelTextView to{tovtest::installedAlerts()};
        to.setString(QStringLiteral("kept"));
        to.setSelectedRange(4, 0);
        // Qt's view of the offer: text/plain only, the text it would convert.
        auto* foreign = new ForeignText(c.kind != Kind::Bytes ? small
                                        : c.latin1            ? QString::fromLatin1(c.bytes)
                                                              : QString::fromUtf8(c.bytes));
        QGuiApplication::clipboard()->setMimeData(foreign);
        std::vector<QClipboard::Mode> asked;
        ClipboardText::setX11AnswerForTesting([&](QClipboard::Mode mode) {
            asked.push_back(mode);
            return ClipboardText::Answer{c.kind, c.bytes,
                                         c.latin1 ? XTextForm::Form::Latin1 : XTextForm::Form::Utf8};
        });
        const qint64 decodedBefore = ClipboardText::bytesDecoded();
        {
            std::optional<tovtest::Available> available;
            if (c.available >= 0) available.emplace(c.available);
            QTest::keyClick(&to, Qt::Key_V, Qt::ControlModifier);
        }
        ClipboardText::setX11AnswerForTesting(nullptr);
        EXPECT_EQ(foreign->stringsGiven, c.stringsGiven) << c.what << ": strings Qt converted";
        EXPECT_EQ(asked, std::vector<QClipboard::Mode>{QClipboard::Clipboard}) << c.what;
        const bool decoded = c.stringsGiven == 0 && !c.pasted.isEmpty();
        const qint64 decodedBytes = c.bytes.size() - (c.bytes.endsWith('\0') ? 1 : 0);
        EXPECT_EQ(ClipboardText::bytesDecoded() - decodedBefore, decoded ? decodedBytes : 0) << c.what;
        EXPECT_TRUE(to.model()->text() == QStringLiteral("kept") + c.pasted)
            << c.what << ": " << to.model()->length() << " units";
        tovtest::expectOneAlertOrNone(alerts, c.alert, c.what);
    }
}

// A Cancel taken while another program's text was read or decoded (the paste's window keeps
// painting and takes clicks meanwhile) ends the paste: nothing is pasted and nothing is said.
TEST(ClipboardOffer, AnotherProgramsTextCancelledWhileItCameIsNotPasted) {
    tovtest::RecordingAlertSink alerts;
    QuimbrelTextView to{tovtest::installedAlerts()};
    to.setString(QStringLiteral("kept"));
    to.setSelectedRange(4, 0);
    QGuiApplication::clipboard()->setMimeData(new ForeignText(kMixed));
    bool inWork = false;
    ClipboardText::setX11AnswerForTesting([&](QClipboard::Mode) {
        // The click on Cancel, taken as the last bytes came.
        if (LongWork::Scope* work = LongWork::current()) {
            inWork = true;
            work->cancel();
        }
        return ClipboardText::Answer{ClipboardText::Answer::Kind::Bytes, kMixed.toUtf8(),
                                     XTextForm::Form::Utf8};
    });
    QTest::keyClick(&to, Qt::Key_V, Qt::ControlModifier);
    ClipboardText::setX11AnswerForTesting(nullptr);
    EXPECT_TRUE(inWork);
    EXPECT_EQ(to.model()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(to.model()->canUndo());
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// Without a PRIMARY selection (Qt's offscreen platform), selecting with the keys offers nothing.
TEST(SelectionOffer, TheOffscreenPlatformIsLeftAlone) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_FALSE(clipboard->supportsSelection());
    QSignalSpy offers(clipboard, &QClipboard::changed);
    QuimbrelTextView view{tovtest::installedAlerts()};
    view.resize(400, 300);
    view.setString(QStringLiteral("one two three"));
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedRange(), (TextRange{0, 12}));
    EXPECT_EQ(offers.count(), 0);
    EXPECT_EQ(clipboard->mimeData(QClipboard::Selection), nullptr);
}
