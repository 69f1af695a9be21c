// Trim Clipboard Text: which characters go, which stay, and when the clipboard is written. The
// clipboard's text is read as a paste reads it (the program's own offer from its document, another
// program's as UTF-8 bytes decoded by the program), so that Qt converts no text; the trim is bounded
// by the memory available, and its result is offered as the program's own bytes. A trim that the
// memory cannot take shows the memory alert and leaves the clipboard as it was.
#include "editor/ui/ClipboardTextTrim.h"

#include "MemoryAvailable.h"
#include "TestSupport.h"

#include "clipboard/ui/ClipboardText.h"
#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/SelectionOffer.h"
#include "shared/ClipboardTrim.h"
#include "text/LongWork.h"
#include "text/TextServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

using namespace std::string_view_literals;

namespace {

// A search that fails is written to the standard error, as in a program without alerts.
StandardErrorTextServices failures;
LongWork::Unshown unshown;

QString u(std::u16string_view text) {
    return QString::fromUtf16(text.data(), text.size());
}

void trimClipboard() {
    ClipboardTextTrim::trim(
        tovtest::installedAlerts(), []() -> LongWork::Host& { return unshown; }, failures);
}

// The strings another program's text gave, each a text Qt converted.
int stringsGiven = 0;

// Another program's clipboard text, which Qt sees as text/plain only (as xclip offers it): counts
// the strings it gives.
class ForeignText : public QMimeData {
public:
    explicit ForeignText(QString text) : text_(std::move(text)) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (!hasFormat(mimeType)) return {};
        ++stringsGiven;
        return text_;
    }

private:
    QString text_;
};

// Counts the clipboard's change notifications while it lives.
struct ChangeCounter {
    int count = 0;
    QMetaObject::Connection connection;
    explicit ChangeCounter(QClipboard* clipboard) {
        connection = QObject::connect(clipboard, &QClipboard::dataChanged, [this] { ++count; });
    }
    ~ChangeCounter() { QObject::disconnect(connection); }
};

} // namespace

TEST(ClipboardTrim, RemovesInvisibleCharactersAtBothEndsOnly) {
    struct Case {
        QString text, expected;
    };
    const Case cases[] = {
        {u(u" \t\r\n\u200B \u200B"), ""},
        {u(u"\u00A0\u00AD\uFEFFab \ncd\u3000\n"), "ab \ncd"},
        {u(u"\u0000\u001F\u007F\u009F\u2000\u200D\u2028\u2029\u2060x\u2060\u2029\u2028\u200D\u2000\u009F\u007F"sv),
         "x"},
        {u(u"\n line one\n\n line two \n"), u(u"line one\n\n line two")},
        {u(u"a\u200Bb"), u(u"a\u200Bb")},
        {u(u"\u200E\u00A1x\u200Ey"), u(u"\u200E\u00A1x\u200Ey")}, // U+200E and U+00A1 are not in the set
        {"plain", "plain"},
    };
    tovtest::RecordingAlertSink sink;
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        clipboard->setText(c.text);
        ASSERT_EQ(clipboard->text(), c.text);
        trimClipboard();
        EXPECT_EQ(clipboard->text(), c.expected) << qPrintable(c.text);
        // Trimmed again, the program's own offer of the result: nothing more goes.
        trimClipboard();
        EXPECT_EQ(clipboard->text(), c.expected) << qPrintable(c.text);
    }
    EXPECT_TRUE(sink.alerts.isEmpty());
}

// The program's own offer (a copy in a document) and another program's text, small and large: the
// result is exact, Qt converts no text (the own offer is read from its document, another program's
// as bytes the program decodes), and the result is offered as bytes the program makes. Where the
// memory available cannot take the text, the memory alert names the command and the clipboard keeps
// the offer it had.
TEST(ClipboardTrim, ReadsTrimsAndOffersWithinTheMemoryBoundWithoutQtConvertingTheText) {
    const QString small = u(u"\u3000\t one αβγ 日本語 \U0001F600 x\u200B\n");
    const QString smallTrimmed = u(u"one αβγ 日本語 \U0001F600 x");
    QString body;
    while (body.size() < (3 << 20) / 2)
        body += QStringLiteral(u"行 αβ line ") + QString::fromUtf16(u"\U0001F600\n");
    body = QStringLiteral("x") + body + QStringLiteral("y");
    const QString large = u(u"\uFEFF \n") + body + u(u" \u2028\t");
    const QString tight(4000, u' ');
    const struct Case {
        const char* what;
        bool own;
        QString text;
        qint64 available; // -1: as measured
        QString trimmed;  // null: the clipboard stays as it was, with the memory alert
    } cases[] = {
        {"own small", true, small, -1, smallTrimmed},
        {"foreign small", false, small, -1, smallTrimmed},
        {"own large", true, large, -1, body},
        {"foreign large", false, large, -1, body},
        // The program's own text is not copied to be read: only what stays must fit.
        {"own past the memory available", true,
         QStringLiteral(" ") + QString(4000, u'x') + QStringLiteral(" "), 1000, QString()},
        {"foreign past the memory available", false, tight + QStringLiteral("x") + tight, 1000, QString()},
        // Room for the text once, not for the text and its trimmed copy within the bound.
        {"own large past the memory available", true, large, large.size() * 2, QString()},
        {"foreign large past the memory available", false, large, large.size() * 2, QString()},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        tovtest::RecordingAlertSink alerts;
        QuimbrelTextView from{tovtest::installedAlerts()};
        if (c.own) {
            from.setString(c.text);
            from.setSelectedRange(0, c.text.size());
            QTest::keyClick(&from, Qt::Key_C, Qt::ControlModifier);
        } else {
            clipboard->setMimeData(new ForeignText(c.text));
            ClipboardText::setX11AnswerForTesting([&](QClipboard::Mode) {
                return ClipboardText::Answer{ClipboardText::Answer::Kind::Bytes, c.text.toUtf8()};
            });
        }
        const QMimeData* before = clipboard->mimeData();
        const auto* own = qobject_cast<const SelectionOffer*>(before);
        ASSERT_EQ(own != nullptr, c.own) << c.what;
        // The texts Qt was asked to convert, counted beyond the life of the offer read.
        const qint64 unitsBefore = SelectionOffer::unitsMadeByAll();
        stringsGiven = 0;
        const qint64 decodedBefore = ClipboardText::bytesDecoded();
        {
            std::optional<tovtest::Available> available;
            if (c.available >= 0) available.emplace(c.available);
            trimClipboard();
        }
        ClipboardText::setX11AnswerForTesting(nullptr);
        const QMimeData* after = clipboard->mimeData();
        if (c.trimmed.isNull()) {
            EXPECT_EQ(after, before) << c.what << ": the clipboard changed";
            EXPECT_EQ(alerts.alerts.size(), 1) << c.what;
            if (!alerts.alerts.isEmpty()) {
                EXPECT_TRUE(alerts.alerts[0].message.contains(
                    QStringLiteral("“Trim Clipboard Text” could not be completed")))
                    << c.what << ": " << alerts.alerts[0].message.toStdString();
            }
        } else {
            EXPECT_TRUE(alerts.alerts.isEmpty()) << c.what;
            EXPECT_NE(after, before) << c.what << ": the clipboard was not written";
        }
        // Qt converted no text: the own offer was asked for no string, another program for none;
        // another program's bytes were decoded by the program, once they fitted.
        EXPECT_EQ(SelectionOffer::unitsMadeByAll() - unitsBefore, 0) << c.what << ": Qt converted the text";
        EXPECT_EQ(stringsGiven, 0) << c.what << ": Qt converted another program's text";
        if (!c.own && !c.trimmed.isNull()) {
            EXPECT_EQ(ClipboardText::bytesDecoded() - decodedBefore, c.text.toUtf8().size()) << c.what;
        }
        EXPECT_TRUE(from.model()->text() == (c.own ? c.text : QString())) << c.what;
        if (c.trimmed.isNull()) continue;
        // The result is the program's own offer: another program gets its UTF-8 bytes, exact.
        const auto* offer = qobject_cast<const SelectionOffer*>(after);
        if (!offer) {
            ADD_FAILURE() << c.what << ": the result is not the program's own offer";
            continue;
        }
        EXPECT_EQ(offer->bytesMadeTimes(), 0) << c.what << ": bytes made before anyone asked";
        const XSelectionOwner::Texts texts =
            const_cast<SelectionOffer*>(offer)->textsFor(XTextForm::Form::Utf8);
        const auto utf8 = texts.bytes.find(XTextForm::Form::Utf8);
        EXPECT_TRUE(utf8 != texts.bytes.end() && utf8->second == c.trimmed.toUtf8())
            << c.what << ": " << (utf8 != texts.bytes.end() ? utf8->second.size() : -1);
        EXPECT_EQ(offer->bytesMadeTimes(), 1) << c.what;
        EXPECT_TRUE(offer->textToPaste() == c.trimmed) << c.what;
        EXPECT_EQ(offer->unitsMade(), 0) << c.what;
    }
}

TEST(ClipboardTrim, WritesBackEvenWhenNothingWasTrimmed) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* data = new QMimeData;
    data->setText(QStringLiteral("kept"));
    data->setHtml(QStringLiteral("<b>kept</b>"));
    clipboard->setMimeData(data);
    ChangeCounter changed(clipboard);
    trimClipboard();
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
    EXPECT_FALSE(clipboard->mimeData()->hasHtml()); // only the plain text is written back
}

TEST(ClipboardTrim, LeavesAClipboardWithoutTextAlone) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<i>no plain text</i>"));
    clipboard->setMimeData(data);
    ChangeCounter changed(clipboard);
    trimClipboard();
    EXPECT_EQ(changed.count, 0);
    EXPECT_TRUE(clipboard->mimeData()->hasHtml());

    clipboard->clear();
    ChangeCounter cleared(clipboard);
    trimClipboard();
    EXPECT_EQ(cleared.count, 0);
    EXPECT_FALSE(clipboard->mimeData() && clipboard->mimeData()->hasText());
}

// Another program's text that did not come, or not whole: the trim says so in its own words (it
// pasted nothing), and the clipboard stays as it was.
TEST(ClipboardTrim, SaysWhenAnotherProgramsTextDidNotCome) {
    const struct Case {
        ClipboardText::Answer::Kind answer;
        QString alert;
    } cases[] = {
        {ClipboardText::Answer::Kind::NothingCame,
         QStringLiteral(u"The clipboard’s text did not arrive, so it was not trimmed.")},
        {ClipboardText::Answer::Kind::DidNotArrive,
         QStringLiteral(u"The clipboard’s text did not arrive whole, so it was not trimmed.")},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        tovtest::RecordingAlertSink alerts;
        clipboard->setMimeData(new ForeignText(QStringLiteral(" text ")));
        const QMimeData* before = clipboard->mimeData();
        ClipboardText::setX11AnswerForTesting([&](QClipboard::Mode) {
            return ClipboardText::Answer{c.answer, {}, {}};
        });
        trimClipboard();
        ClipboardText::setX11AnswerForTesting(nullptr);
        EXPECT_EQ(clipboard->mimeData(), before) << c.alert.toStdString() << ": the clipboard changed";
        ASSERT_EQ(alerts.alerts.size(), 1) << c.alert.toStdString();
        EXPECT_EQ(alerts.alerts[0].message, c.alert);
    }
}

namespace {

// Counts the long work begun, by name, and cancels each that can be at its first pump when told to.
class WorkCounter : public LongWork::Host {
public:
    explicit WorkCounter(bool cancels) : cancels_(cancels), interval_(LongWork::pumpIntervalMs()) {
        LongWork::setPumpIntervalMs(0);
    }
    ~WorkCounter() override { LongWork::setPumpIntervalMs(interval_); }
    WorkCounter(const WorkCounter&) = delete;
    WorkCounter& operator=(const WorkCounter&) = delete;
    void begun(LongWork::Scope& scope) override { names << scope.name(); }
    void ending(LongWork::Scope&) override {}
    void pump(LongWork::Scope& scope) override {
        if (cancels_ && scope.cancellable()) scope.cancel();
    }
    void cancellableChanged(LongWork::Scope&) override {}
    QStringList names; // of the work begun

private:
    bool cancels_;
    int interval_;
};

} // namespace

// The program's own large copy is trimmed where it lies in its document (typed into, so that it
// lies in pieces), as long work that can be cancelled: nothing is copied out of the document but
// into the result, the result is the trim's, and Cancel leaves the clipboard as it was.
TEST(ClipboardTrim, TheProgramsOwnLargeCopyIsTrimmedWhereItLiesAsLongWork) {
    QString body;
    while (body.size() < (qsizetype(1) << 20) + 100)
        body += u(u"行 αβ \U0001F600 line\r\n");
    const struct Case {
        const char* what;
        QString text;
    } cases[] = {
        {"blanks at both ends", u(u"\u3000\t \n") + body + u(u" \u2028\t\uFEFF")},
        {"pairs at both ends", u(u"\U0001F600") + body + u(u"x\U0001F600")},
        {"all blank", QString((qsizetype(1) << 20) + 10, u' ') + u(u"\u200B\r")},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuimbrelTextView from{tovtest::installedAlerts()};
        from.setString(c.text.mid(1));
        from.model()->replace(0, 0, c.text.left(1));
        from.setSelectedRange(0, c.text.size());
        QTest::keyClick(&from, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* before = clipboard->mimeData();
        ASSERT_NE(qobject_cast<const SelectionOffer*>(before), nullptr);
        {
            WorkCounter cancelling(true);
            ClipboardTextTrim::trim(
                tovtest::installedAlerts(), [&]() -> LongWork::Host& { return cancelling; }, failures);
            EXPECT_EQ(cancelling.names, QStringList{QStringLiteral("Editing…")});
            EXPECT_EQ(clipboard->mimeData(), before) << "the clipboard changed though cancelled";
        }
        WorkCounter counter(false);
        const qint64 copied = from.model()->unitsCopied();
        ClipboardTextTrim::trim(
            tovtest::installedAlerts(), [&]() -> LongWork::Host& { return counter; }, failures);
        EXPECT_EQ(counter.names.value(0), QStringLiteral("Editing…"));
        EXPECT_EQ(from.model()->unitsCopied(), copied) << "the document's text was copied to be read";
        const auto* offer = qobject_cast<const SelectionOffer*>(clipboard->mimeData());
        ASSERT_NE(offer, nullptr);
        ASSERT_NE(offer, before);
        EXPECT_TRUE(offer->textToPaste() == Other::TrimmedText(c.text, failures));
        EXPECT_TRUE(from.model()->text() == c.text);
    }
}

// What the trim finds where the text lies goes as the trim of a whole text does: the same units, at
// the edges of each stretch of them and around those.
TEST(ClipboardTrim, TheUnitsTrimmedWhereTheTextLiesAreTheTrimsUnits) {
    const char16_t edges[] = {0x0000, 0x0020, 0x007F, 0x009F, 0x00A0, 0x00AD, 0x2000,
                              0x200D, 0x2028, 0x2029, 0x2060, 0x3000, 0xFEFF, 0xFFFF};
    for (const char16_t edge : edges) {
        for (const int step : {-1, 0, 1}) {
            const QChar unit(char16_t(edge + step));
            const QString text = QString(unit) + QStringLiteral("x") + unit;
            EXPECT_EQ(Other::TrimmedText(text, failures) == QStringLiteral("x"), Other::isTrimmed(unit))
                << "U+" << QString::number(unit.unicode(), 16).toStdString();
        }
    }
}
