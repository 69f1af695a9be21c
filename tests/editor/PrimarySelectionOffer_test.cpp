// The PRIMARY selection's offer over a model and its controller, asked directly as the clipboard
// asks it: the selection's text when asked, the selection remembered while the view's own is
// collapsed, nothing once the controller is gone or when the memory available cannot take the
// text. The offscreen platform has no PRIMARY selection: selecting there offers nothing.
#include "editor/ui/PrimarySelectionOffer.h"

#include "LayoutCacheSupport.h"
#include "MemoryAvailable.h"
#include "TestSupport.h"

#include "editor/TextModel.h"
#include "editor/ui/QuimbrelTextView.h"
#include "editor/ui/TextLayoutCache.h"
#include "editor/ui/TextViewController.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A text with `start, length` selected and offered, the selection remembered as selectionToPrimary
// remembers it.
struct Offered {
    TextModel model;
    TextLayoutCache cache{model};
    tovtest::NoGeometry geometry;
    std::optional<TextViewController> selection;
    std::unique_ptr<PrimarySelectionOffer> offer;

    Offered(const QString& text, qsizetype start, qsizetype length) {
        model.setText(text);
        selection.emplace(model, cache, geometry);
        selection->selectRange(start, length);
        offer = selection->offerSelection();
        offer->remember(selection->selectedRange());
    }
};

} // namespace

TEST(PrimarySelectionOffer, AnswersTheSelectionAsItIsWhenAsked) {
    Offered o(QStringLiteral(u"one αβγ three"), 4, 3);
    EXPECT_EQ(o.offer->unitsMade(), 0) << "nothing is made before someone asks";
    EXPECT_EQ(o.offer->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_TRUE(o.offer->hasText());
    EXPECT_EQ(o.offer->text(), QStringLiteral(u"αβγ"));
    EXPECT_EQ(o.offer->data(QStringLiteral("text/plain")), QStringLiteral(u"αβγ").toUtf8());
    EXPECT_EQ(o.offer->unitsMade(), 6);
    // The selection extended after the offer: the offer reads it as it is then.
    o.selection->setSelection(4, 13);
    EXPECT_EQ(o.offer->text(), QStringLiteral(u"αβγ three"));
    EXPECT_TRUE(o.offer->data(QStringLiteral("text/html")).isEmpty());
}

TEST(PrimarySelectionOffer, ACollapsedSelectionLeavesTheOneRememberedUntilAnEditReachesIntoIt) {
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

TEST(PrimarySelectionOffer, AnswersNothingOnceTheControllerIsGone) {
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
TEST(PrimarySelectionOffer, AnswersNothingWhileLongWorkRuns) {
    Offered o(QStringLiteral("one two three"), 4, 3);
    {
        LongWork::Unshown host;
        const LongWork::Scope work(host, QStringLiteral("work"), false);
        EXPECT_TRUE(o.offer->text().isEmpty());
        EXPECT_EQ(o.offer->unitsMade(), 0);
    }
    EXPECT_EQ(o.offer->text(), QStringLiteral("two"));
}

// Answering takes the text (two bytes a unit) and the UTF-8 made of it for another program (up to
// three): an offer that the memory available cannot take answers nothing, and the program goes on.
TEST(PrimarySelectionOffer, AnswersNothingWhenTheMemoryAvailableCannotTakeTheText) {
    const QString text(1000, u'x');
    const struct Case {
        qint64 available;
        qsizetype answered;
    } cases[] = {{5 * 1000 - 1, 0}, {5 * 1000, 1000}};
    for (const Case& c : cases) {
        Offered o(text, 0, text.size());
        const tovtest::Available available(c.available);
        EXPECT_EQ(o.offer->text().size(), c.answered) << c.available;
        EXPECT_EQ(o.offer->unitsMade(), c.answered) << c.available;
    }
}

// Without a PRIMARY selection (Qt's offscreen platform), selecting with the keys offers nothing.
TEST(PrimarySelectionOffer, TheOffscreenPlatformIsLeftAlone) {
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
