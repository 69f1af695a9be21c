// The text a search reads: a copy of an edited document is made with chances for the windows to
// paint, the document's included, while the work's own window is not there yet.
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "editor/TextModel.h"
#include "find/FindSubject.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/PcreRegex.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct PaintCounter : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The model's subject made inside long work, before the work's own window is due, and how often a
// document window asked to repaint at every pump (as a window moved over it would ask) painted
// meanwhile.
struct Prepared {
    std::shared_ptr<const PcreSubject> subject;
    int paints = 0;
};

Prepared preparedWhileADocumentShows(const TextModel& model) {
    Prepared prepared;
    tovtest::ShownLongWork host;
    LongWork::setShowAfterMs(1'000'000'000); // no progress window: only the document may show life
    LongWork::setPumpIntervalMs(0);
    PaintCounter document;
    document.resize(200, 100);
    document.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&document));
    host.setPumpHook([&] { document.update(); });
    LongWork::run(host, QStringLiteral("Replacing"), true, [&] {
        const int before = document.paints;
        prepared.subject = FindSubject::of(model);
        prepared.paints = document.paints - before;
    });
    host.setPumpHook({});
    LongWork::setShowAfterMs(1000);
    LongWork::setPumpIntervalMs(50);
    return prepared;
}

TEST(FindSubject, AnEditedTextIsCopiedWithChancesForTheWindowsToPaint) {
    constexpr qsizetype kMiB = 16;
    const QString line = QStringLiteral("日本語の text と English words here.\n");
    QString text;
    while (text.size() < kMiB * 1024 * 1024 / 2)
        text += line;
    TextModel model;
    model.setText(text);
    ASSERT_TRUE(model.replace(0, 3, QStringLiteral("東京"))); // edited: the text is in pieces
    text.replace(0, 3, QStringLiteral("東京"));

    const Prepared prepared = preparedWhileADocumentShows(model);
    ASSERT_TRUE(prepared.subject);
    EXPECT_EQ(prepared.subject->text(), text);
    // At least one chance to paint per MiB read.
    EXPECT_GE(prepared.paints, kMiB);
    FindSubject::release(model);
}

// A text in one block is handed over shared; checking it for lone surrogates on all cores still
// takes a while on a large one, and only reads it: the document may paint meanwhile.
TEST(FindSubject, TheCheckOfAWholeTextLetsTheDocumentPaint) {
    const QString text(16 * 1024 * 1024 / 2, QLatin1Char('a'));
    TextModel model;
    model.setText(text);

    const Prepared prepared = preparedWhileADocumentShows(model);
    ASSERT_TRUE(prepared.subject);
    EXPECT_EQ(prepared.subject->text().constData(), model.text().constData()); // shared, not copied
    EXPECT_GE(prepared.paints, 1);
    FindSubject::release(model);
}

// A copy of an edited text is kept for the next search only: it is a cache of its size, which the
// memory bound lets go when a command needs the room, and which an edit or a release takes away;
// a text handed over shared is no cache.
TEST(FindSubject, ACopyIsACacheThatGivesWay) {
    constexpr qsizetype kUnits = qsizetype(1) << 20;
    constexpr qint64 kBytes = kUnits * 2;
    TextModel model;
    model.setText(QString(kUnits, QLatin1Char('a')));
    ASSERT_TRUE(model.sharesText());
    ASSERT_TRUE(FindSubject::of(model));
    EXPECT_EQ(MemoryBound::cachedBytes(), 0);

    ASSERT_TRUE(model.replace(0, 1, QStringLiteral("b")));
    std::shared_ptr<const PcreSubject> copy = FindSubject::of(model);
    EXPECT_EQ(MemoryBound::cachedBytes(), kBytes);
    EXPECT_EQ(FindSubject::of(model), copy); // kept for the next search
    const std::weak_ptr<const PcreSubject> kept = copy;
    copy.reset();
    EXPECT_EQ(MemoryBound::releaseCaches(), kBytes);
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(MemoryBound::cachedBytes(), 0);

    copy = FindSubject::of(model); // made again
    EXPECT_EQ(copy->text(), QStringLiteral("b") + QString(kUnits - 1, QLatin1Char('a')));
    EXPECT_EQ(MemoryBound::cachedBytes(), kBytes);
    ASSERT_TRUE(model.replace(0, 1, QStringLiteral("c")));
    EXPECT_EQ(MemoryBound::cachedBytes(), 0);
    copy = FindSubject::of(model);
    FindSubject::release(model);
    EXPECT_EQ(MemoryBound::cachedBytes(), 0);
    EXPECT_EQ(MemoryBound::releaseCaches(), 0);
}

} // namespace
