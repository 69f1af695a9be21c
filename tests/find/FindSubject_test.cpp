// The text a search reads: a copy of an edited document is made with chances for the windows to
// paint, the document's included, while the work's own window is not there yet.
#include "TestSupport.h"
#include "editor/TextModel.h"
#include "find/FindSubject.h"
#include "shared/ui/LongWorkHost.h"
#include "text/LongWork.h"
#include "text/PcreRegex.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct PaintCounter : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(FindSubject, AnEditedTextIsCopiedWithChancesForTheWindowsToPaint) {
    LongWorkHost host;
    LongWork::setShowAfterMs(1'000'000'000); // no progress window: only the document may show life
    LongWork::setPumpIntervalMs(0);
    PaintCounter document;
    document.resize(200, 100);
    document.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&document));
    // Asked to repaint at every pump, as a window moved over it would ask.
    host.setPumpHook([&] { document.update(); });

    constexpr qsizetype kMiB = 16;
    const QString line = QStringLiteral("日本語の text と English words here.\n");
    QString text;
    while (text.size() < kMiB * 1024 * 1024 / 2)
        text += line;
    TextModel model;
    model.setText(text);
    ASSERT_TRUE(model.replace(0, 3, QStringLiteral("東京"))); // edited: the text is in pieces
    text.replace(0, 3, QStringLiteral("東京"));

    int paintsWhileReading = 0;
    std::shared_ptr<const PcreSubject> subject;
    LongWork::run(QStringLiteral("Replacing"), true, [&] {
        const int before = document.paints;
        subject = FindSubject::of(model);
        paintsWhileReading = document.paints - before;
    });
    host.setPumpHook({});
    LongWork::setShowAfterMs(1000);
    LongWork::setPumpIntervalMs(50);
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->text(), text);
    // At least one chance to paint per MiB read.
    EXPECT_GE(paintsWhileReading, kMiB);
    FindSubject::release(model);
}

// A text in one block is handed over shared; checking it for lone surrogates on all cores still
// takes a while on a large one, and only reads it: the document may paint meanwhile.
TEST(FindSubject, TheCheckOfAWholeTextLetsTheDocumentPaint) {
    LongWorkHost host;
    LongWork::setShowAfterMs(1'000'000'000); // no progress window: only the document may show life
    LongWork::setPumpIntervalMs(0);
    PaintCounter document;
    document.resize(200, 100);
    document.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&document));
    host.setPumpHook([&] { document.update(); });

    const QString text(16 * 1024 * 1024 / 2, QLatin1Char('a'));
    TextModel model;
    model.setText(text);

    int paintsWhileChecking = 0;
    std::shared_ptr<const PcreSubject> subject;
    LongWork::run(QStringLiteral("Replacing"), true, [&] {
        const int before = document.paints;
        subject = FindSubject::of(model);
        paintsWhileChecking = document.paints - before;
    });
    host.setPumpHook({});
    LongWork::setShowAfterMs(1000);
    LongWork::setPumpIntervalMs(50);
    ASSERT_TRUE(subject);
    EXPECT_EQ(subject->text().constData(), model.text().constData()); // shared, not copied
    EXPECT_GE(paintsWhileChecking, 1);
    FindSubject::release(model);
}

} // namespace
