// The bound a command sets on what it builds: where it holds, what stops at it, and nothing outside.
#include "text/MemoryBound.h"

#include "MemoryAvailable.h"

#include "text/SpareText.h"
#include "text/TextEdits.h"
#include "text/UnicodeNormalization.h"
#include "text/forRegExMBSGeneral.h"
#include "text/forText.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <thread>

namespace {

using tovtest::Available;

bool stopsAsTooLarge(const std::function<void()>& step) {
    try {
        step();
    } catch (const MemoryBound::TooLarge&) {
        return true;
    }
    return false;
}

} // namespace

TEST(MemoryBound, AScopeBoundsEachResultToAShareOfTheMemoryAvailable) {
    const Available available(3000 * MemoryBound::kShare);
    EXPECT_FALSE(stopsAsTooLarge([] { MemoryBound::check(1'000'000'000); })); // no scope: no bound
    EXPECT_FALSE(stopsAsTooLarge([] { MemoryBound::ensureAvailable(1'000'000'000); }));
    {
        const MemoryBound::Scope scope;
        EXPECT_FALSE(stopsAsTooLarge([] { MemoryBound::check(3000); }));
        EXPECT_TRUE(stopsAsTooLarge([] { MemoryBound::check(3001); }));
        EXPECT_FALSE(stopsAsTooLarge([] { MemoryBound::checkUnits(1500); }));
        EXPECT_TRUE(stopsAsTooLarge([] { MemoryBound::checkUnits(1501); }));
        EXPECT_FALSE(stopsAsTooLarge([] { MemoryBound::ensureAvailable(9000); }));
        EXPECT_TRUE(stopsAsTooLarge([] { MemoryBound::ensureAvailable(9001); }));
        {
            const MemoryBound::Scope inner;
            MemoryBound::setAvailableMemoryForTesting(300 * MemoryBound::kShare);
            MemoryBound::measure(); // what is available now, between two steps
            EXPECT_TRUE(stopsAsTooLarge([] { MemoryBound::check(301); }));
        }
        EXPECT_TRUE(stopsAsTooLarge([] { MemoryBound::check(301); })); // the outer scope still bounds
    }
    EXPECT_FALSE(stopsAsTooLarge([] { MemoryBound::check(1'000'000'000); }));
    EXPECT_FALSE(stopsAsTooLarge([] { MemoryBound::ensureAvailable(1'000'000'000); }));
}

// Results built at once on several threads share the bound.
TEST(MemoryBound, ResultsHeldAtOnceShareTheBound) {
    const Available available(3000 * MemoryBound::kShare);
    const MemoryBound::Scope scope;
    {
        const MemoryBound::Share share(4);
        EXPECT_FALSE(stopsAsTooLarge([] { MemoryBound::check(750); }));
        EXPECT_TRUE(stopsAsTooLarge([] { MemoryBound::check(751); }));
    }
    EXPECT_FALSE(stopsAsTooLarge([] { MemoryBound::check(3000); }));
}

// One catch takes the bound and an allocation that failed alike.
TEST(MemoryBound, TooLargeIsABadAlloc) {
    const Available available(30);
    const MemoryBound::Scope scope;
    bool caught = false;
    try {
        MemoryBound::check(11);
    } catch (const std::bad_alloc& e) {
        caught = true;
        EXPECT_STRNE(e.what(), "");
    }
    EXPECT_TRUE(caught);
}

// Each engine that builds a text or a list of edits stops at the bound, before it takes the
// memory, and builds the same as ever below it.
TEST(MemoryBound, EnginesStopAtTheBoundAndNotBelowIt) {
    tovtest::RecordingTextErrors failures;
    const QString text = QString(1000, QLatin1Char('a')) + QStringLiteral("\n");
    const struct {
        const char* what;
        qint64 grownTo; // about the units the result (or the edits' replacements) takes
        std::function<void()> build;
    } cases[] = {
        {"PCRE", 4002,
         [&] {
             (void)forRegExMBSGeneral::RegExMBS_ReplaceAll(text, QStringLiteral("(a+)"),
                                                           QStringLiteral("\\1\\1\\1\\1"), false, failures);
         }},
        {"PCRE as edits", 4000,
         [&] {
             TextEdits edits;
             (void)forRegExMBSGeneral::RegExMBS_ReplaceAllEdits(
                 PcreSubject(text), QStringLiteral("a"), QStringLiteral("aaaa"), false, edits, failures);
         }},
        {"literal", 4001,
         [&] { (void)forText::ReplaceFastAllB(text, QStringLiteral("a"), QStringLiteral("aaaa")); }},
        {"literal as edits", 4000,
         [&] {
             TextEdits edits;
             forText::ReplaceAllEdits(text, QStringLiteral("a"), QStringLiteral("aaaa"), Qt::CaseSensitive,
                                      edits);
         }},
        {"a text taken for a result", 4000, [] { (void)SpareText::take(4000); }},
        {"composition", 1017,
         [&] { (void)UnicodeNormalization::NFC_Safety(text + QStringLiteral("e\u0301")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 bytes = c.grownTo * qint64(sizeof(QChar));
        {
            const Available available(2 * bytes * MemoryBound::kShare);
            const MemoryBound::Scope scope;
            EXPECT_FALSE(stopsAsTooLarge(c.build));
        }
        {
            const Available available(bytes / 2 * MemoryBound::kShare);
            const MemoryBound::Scope scope;
            EXPECT_TRUE(stopsAsTooLarge(c.build));
        }
        SpareText::clear();
    }
}

// A cache gives way before the bound refuses, on any thread: the step that would be refused lets
// every cache go, the memory is measured again, and only what still does not fit is refused. A
// cache removed by its owner is never let go, and one let go is not let go twice.
TEST(MemoryBound, CachesGiveWayBeforeTheBoundRefuses) {
    const struct {
        const char* what;
        qint64 scale; // check compares with a share of the memory available, ensureAvailable with all
        std::function<void(qint64)> need;
    } cases[] = {
        {"a result", 1, [](qint64 bytes) { MemoryBound::check(bytes); }},
        {"a result on another thread", 1,
         [](qint64 bytes) {
             std::exception_ptr thrown;
             std::thread([&] {
                 try {
                     MemoryBound::check(bytes);
                 } catch (...) {
                     thrown = std::current_exception();
                 }
             }).join();
             if (thrown) std::rethrow_exception(thrown);
         }},
        {"writing", MemoryBound::kShare, [](qint64 bytes) { MemoryBound::ensureAvailable(bytes); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Available available(1000 * MemoryBound::kShare);
        int released = 0;
        int removedReleased = 0;
        // What the cache holds comes back when it goes.
        MemoryBound::addCache(2000 * MemoryBound::kShare, [&] {
            ++released;
            MemoryBound::setAvailableMemoryForTesting(3000 * MemoryBound::kShare);
        });
        MemoryBound::removeCache(MemoryBound::addCache(5000, [&] { ++removedReleased; }));
        EXPECT_EQ(MemoryBound::cachedBytes(), 2000 * MemoryBound::kShare);
        {
            const MemoryBound::Scope scope;
            EXPECT_FALSE(stopsAsTooLarge([&] { c.need(1000 * c.scale); }));
            EXPECT_EQ(released, 0) << "a step that fits lets no cache go";
            EXPECT_FALSE(stopsAsTooLarge([&] { c.need(2500 * c.scale); }));
            EXPECT_EQ(released, 1);
            EXPECT_TRUE(stopsAsTooLarge([&] { c.need(3001 * c.scale); }));
            EXPECT_EQ(released, 1);
        }
        EXPECT_EQ(removedReleased, 0);
        EXPECT_EQ(MemoryBound::cachedBytes(), 0);
    }
}

TEST(MemoryBound, WritingAChangeTakesTwiceWhatItReplacesAndPutsIn) {
    EXPECT_EQ(MemoryBound::bytesToWrite(10, 30), 4 * 40);
    EXPECT_EQ(MemoryBound::bytesToWrite(0, 0), 0);
}

TEST(MemoryBound, TheMemoryAvailableIsMeasured) {
    EXPECT_GT(MemoryBound::availableMemory(), 0);
    MemoryBound::setAvailableMemoryForTesting(1234);
    EXPECT_EQ(MemoryBound::availableMemory(), 1234);
    MemoryBound::setAvailableMemoryForTesting(-1);
    EXPECT_NE(MemoryBound::availableMemory(), 1234);
}
