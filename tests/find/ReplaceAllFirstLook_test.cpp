// Replace All's first look for a hit reads the whole text when the find text comes late or not at
// all: on a large document that look gives the windows chances to paint as it goes.
#include "PaintCounter.h"
#include "TestSupport.h"
#include "find/FindCommands.h"
#include "text/LongWork.h"

#include <gtest/gtest.h>

namespace {

// A document's text prepared for searching before the work starts, so that only the search's own
// chances to paint are counted; it takes no edit.
class StandInTarget : public FindTarget {
public:
    explicit StandInTarget(const QString& text) : subject_(std::make_shared<const PcreSubject>(text)) {}
    std::shared_ptr<const PcreSubject> subject() override { return subject_; }
    std::shared_ptr<const PieceFind::Kept> pieces() override {
        auto kept = std::make_shared<PieceFind::Kept>();
        kept->pieces.append(subject_->text());
        kept->storage = subject_;
        return kept;
    }
    QString textIn(TextRange range) const override { return subject_->text().mid(range.start, range.length); }
    TextRange selectedRange() const override { return {0, 0}; }
    void setSelectedRange(qsizetype, qsizetype) override {}
    void selectHit(qsizetype, qsizetype) override {}
    void wrappedAround() override {}
    void breakUndoCoalescing() override {}
    void insertTextSelection(const QString&) override { ++edits; }
    void replaceAllText(const QString&) override { ++edits; }
    bool replaceAllEdits(TextEdits) override { return ++edits, true; }
    bool changes(const TextEdits&) const override { return true; }
    qsizetype length() const override { return subject_->size(); }
    void releaseSubject() override {}
    void deleteSelection() override { ++edits; }
    void deleteAll() override { ++edits; }
    int edits = 0;

private:
    std::shared_ptr<const PcreSubject> subject_;
};

class CountedMessages : public FindMessages {
public:
    void closeAttachedWindow() override {}
    void showAttachNotFound() override { ++notFound; }
    void showAttachNoChange() override {}
    void showBadFindText() override {}
    void beep() override {}
    void reportTextError(const QString&) override {}
    int notFound = 0;
};

TEST(ReplaceAllFirstLook, APlainFindTextThatIsNowhereLetsTheWindowsPaintAsTheTextIsRead) {
    constexpr qsizetype kMiB = 16;
    const QString line = QStringLiteral("日本語の text と English words here.\n");
    StandInTarget target(line.repeated(kMiB * 1024 * 1024 / 2 / line.size() + 1));

    for (const bool ignoreCase : {false, true}) {
        SCOPED_TRACE(ignoreCase ? "ignoring case" : "exact");
        tovtest::PaintCounter counter;
        CountedMessages messages;
        const FindInputs in{QStringLiteral("not in the text"), QStringLiteral("x"), false, ignoreCase, false};
        ASSERT_TRUE(LongWork::run(counter, QStringLiteral("Replacing"), true,
                                  [&] { FindCommands::runReplaceAll(in, &target, messages); }));
        EXPECT_EQ(messages.notFound, 1);
        EXPECT_EQ(target.edits, 0);
        // At least one chance to paint per MiB read.
        EXPECT_GE(counter.pumps, kMiB);
    }
}

} // namespace
