// The document text model: edits with their signals, undo and redo, groups, suspension and the
// changed mark.
#include "editor/TextModel.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace {

struct Recorder {
    struct Change {
        qsizetype position, removed, added;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    std::vector<bool> modified;

    explicit Recorder(TextModel& model) {
        QObject::connect(&model, &TextModel::contentsChanged, [this](qsizetype p, qsizetype r, qsizetype a) {
            changes.push_back({p, r, a});
        });
        QObject::connect(&model, &TextModel::modificationChanged, [this](bool m) { modified.push_back(m); });
    }
};

void type(TextModel& model, qsizetype at, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        model.replace(at + i, 0, text.mid(i, 1), EditKind::Typing);
}

} // namespace

TEST(TextModel, ReplaceReportsEachChangeAndRefusesRangesOutsideTheText) {
    TextModel model;
    Recorder rec(model);
    model.setText(QStringLiteral(u"a\r\nb\rc\u2029d\u2028e\u00A0f"));
    EXPECT_EQ(model.text(), QStringLiteral(u"a\r\nb\rc\u2029d\u2028e\u00A0f"));
    EXPECT_EQ(model.lineCount(), 5);
    EXPECT_EQ(model.lineText(4), QStringLiteral(u"e\u00A0f"));
    EXPECT_EQ(model.lineBreakLength(0), 2);

    EXPECT_TRUE(model.replace(4, 1, QStringLiteral("\r\n")));
    EXPECT_EQ(model.lineCount(), 5);
    EXPECT_EQ(model.lineBreakLength(1), 2);
    EXPECT_FALSE(model.replace(2, model.length(), QStringLiteral("x")));
    EXPECT_FALSE(model.replace(-1, 1, QString()));
    EXPECT_TRUE(model.replace(3, 0, QString())); // nothing to do, nothing reported
    EXPECT_EQ(rec.changes, (std::vector<Recorder::Change>{{0, 0, 12}, {4, 1, 2}}));
    EXPECT_EQ(rec.modified, std::vector<bool>{true});
}

TEST(TextModel, LinesChangedNamesTheTouchedLines) {
    TextModel model;
    model.setText(QStringLiteral("a\rb\nc"));
    std::vector<std::array<qsizetype, 3>> seen;
    QObject::connect(&model, &TextModel::linesChanged,
                     [&](qsizetype first, qsizetype removed, qsizetype added) {
                         seen.push_back({first, removed, added});
                     });
    model.replace(2, 0, QStringLiteral("\n"));   // joins the CR of line 0: lines 0-1 stay two lines
    model.replace(5, 1, QStringLiteral("x\ny")); // inside line 2
    model.replace(0, 3, QString());              // line 0 and its break go
    EXPECT_EQ(seen, (std::vector<std::array<qsizetype, 3>>{{0, 1, 1}, {2, 0, 1}, {0, 1, 0}}));
    EXPECT_EQ(model.text(), QStringLiteral("b\nx\ny"));
}

// Undo and redo give back the exact text and the range to select.
TEST(TextModel, UndoRedoRestoreTextAndRanges) {
    struct Case {
        const char* name;
        QString before;
        qsizetype start, length;
        QString text;
        EditKind kind;
        TextRange undoRange, redoRange;
    };
    const Case cases[] = {
        {"typed", QStringLiteral("ab"), 1, 0, QStringLiteral("x"), EditKind::Typing, {1, 0}, {2, 0}},
        {"typed over a selection",
         QStringLiteral("abcd"),
         1,
         2,
         QStringLiteral("x"),
         EditKind::Typing,
         {1, 2},
         {2, 0}},
        {"deleted", QStringLiteral(u"a\r\nb"), 1, 2, QString(), EditKind::Deleting, {1, 2}, {1, 0}},
        {"pasted",
         QStringLiteral(u"ab"),
         2,
         0,
         QStringLiteral(u"\U0001F600\r"),
         EditKind::Other,
         {2, 0},
         {2, 3}},
        {"replaced",
         QStringLiteral(u"a\u2028b"),
         0,
         3,
         QStringLiteral(u"\u00A0"),
         EditKind::Other,
         {0, 3},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextModel model;
        model.setText(c.before);
        QString after = c.before;
        after.replace(c.start, c.length, c.text);
        ASSERT_TRUE(model.replace(c.start, c.length, c.text, c.kind));
        EXPECT_EQ(model.undo(), c.undoRange);
        EXPECT_EQ(model.text(), c.before);
        EXPECT_FALSE(model.canUndo());
        EXPECT_EQ(model.redo(), c.redoRange);
        EXPECT_EQ(model.text(), after);
        EXPECT_FALSE(model.redo().has_value());
    }
}

TEST(TextModel, TypingCoalescesUntilABreak) {
    TextModel model;
    type(model, 0, QStringLiteral("abc"));
    model.breakUndoCoalescing();
    type(model, 3, QStringLiteral("de"));
    model.replace(4, 1, QString(), EditKind::Deleting); // Backspace twice
    model.replace(3, 1, QString(), EditKind::Deleting);
    EXPECT_EQ(model.text(), QStringLiteral("abc"));
    EXPECT_EQ(model.undo(), (TextRange{3, 2}));
    EXPECT_EQ(model.text(), QStringLiteral("abcde"));
    EXPECT_EQ(model.undo(), (TextRange{3, 0}));
    EXPECT_EQ(model.text(), QStringLiteral("abc"));
    EXPECT_EQ(model.undo(), (TextRange{0, 0}));
    EXPECT_EQ(model.text(), QString());
    EXPECT_FALSE(model.canUndo());
}

// Typing, a whole-text replacement as a group, then typing: three steps.
TEST(TextModel, GroupIsOneStep) {
    TextModel model;
    type(model, 0, QStringLiteral("ab"));
    model.beginEditGroup();
    model.replace(0, 2, QStringLiteral("x\r"));
    model.beginEditGroup();
    model.replace(2, 0, QStringLiteral("\n"), EditKind::Typing);
    model.endEditGroup();
    EXPECT_FALSE(model.undo().has_value()); // refused while the group is open
    model.endEditGroup();
    type(model, 3, QStringLiteral("yz"));
    EXPECT_EQ(model.text(), QStringLiteral("x\r\nyz"));
    model.undo();
    EXPECT_EQ(model.text(), QStringLiteral("x\r\n"));
    EXPECT_EQ(model.undo(), (TextRange{0, 2}));
    EXPECT_EQ(model.text(), QStringLiteral("ab"));
    EXPECT_EQ(model.redo(), (TextRange{3, 0}));
    EXPECT_EQ(model.text(), QStringLiteral("x\r\n"));
}

// The changed mark follows a group's edits, and every change of it is reported, so a window's
// mark never goes stale; an empty group changes nothing.
TEST(TextModel, GroupReportsEachChangeOfTheChangedMark) {
    TextModel model;
    model.setText(QStringLiteral("ab"));
    Recorder rec(model);
    model.beginEditGroup();
    model.endEditGroup();
    EXPECT_FALSE(model.isModified());
    EXPECT_TRUE(rec.modified.empty());

    model.beginEditGroup();
    model.replace(0, 1, QStringLiteral("x"));
    model.replace(1, 1, QStringLiteral("y"));
    model.endEditGroup();
    EXPECT_TRUE(model.isModified());
    ASSERT_FALSE(rec.modified.empty());
    EXPECT_TRUE(rec.modified.back());

    model.undo();
    EXPECT_FALSE(model.isModified());
    EXPECT_FALSE(rec.modified.back());
    for (size_t i = 1; i < rec.modified.size(); ++i)
        EXPECT_NE(rec.modified[i], rec.modified[i - 1]) << "a report that changes nothing";
}

// Suspended edits record nothing and keep the changed mark; one that changes the text forgets the
// history, whose steps would no longer fit. Suspension is counted.
TEST(TextModel, SuspendedEditsLeaveNoStep) {
    TextModel model;
    Recorder rec(model);
    model.setText(QStringLiteral("abc"));
    model.setUndoSuspended(true);
    model.replace(0, 1, QStringLiteral("a"));
    EXPECT_FALSE(model.isModified());
    EXPECT_FALSE(model.canUndo());

    model.setUndoSuspended(false);
    type(model, 3, QStringLiteral("d"));
    model.setUndoSuspended(true);
    model.setUndoSuspended(true);
    model.replace(0, 1, QStringLiteral("a")); // same text: the history still fits
    EXPECT_TRUE(model.canUndo());
    model.setUndoSuspended(false);
    EXPECT_TRUE(model.isUndoSuspended());
    model.replace(0, 1, QStringLiteral("A"));
    EXPECT_FALSE(model.canUndo());
    EXPECT_TRUE(model.isModified());
    model.setUndoSuspended(false);
    EXPECT_FALSE(model.isUndoSuspended());
    model.replace(4, 0, QStringLiteral("e"));
    EXPECT_EQ(model.undo(), (TextRange{4, 0}));
    EXPECT_EQ(model.text(), QStringLiteral("Abcd"));
    EXPECT_FALSE(model.canUndo());
    EXPECT_EQ(rec.modified, std::vector<bool>{true});
}

// The changed mark follows the position in the history against the last save.
TEST(TextModel, ChangedMark) {
    TextModel model;
    Recorder rec(model);
    model.setText(QStringLiteral("x"));
    EXPECT_FALSE(model.isModified());
    type(model, 1, QStringLiteral("a"));
    model.markSaved();
    type(model, 2, QStringLiteral("b")); // save, edit, undo: unchanged
    EXPECT_TRUE(model.isModified());
    model.undo();
    EXPECT_FALSE(model.isModified());
    model.undo(); // past the save
    EXPECT_TRUE(model.isModified());
    model.redo(); // back to it
    EXPECT_FALSE(model.isModified());
    model.undo();
    type(model, 1, QStringLiteral("c")); // the saved state is gone
    EXPECT_TRUE(model.isModified());
    model.undo();
    EXPECT_TRUE(model.isModified());
    model.redo();
    model.markSaved();
    EXPECT_FALSE(model.isModified());
    EXPECT_EQ(rec.modified, (std::vector<bool>{true, false, true, false, true, false, true, false}));
    model.setText(QStringLiteral("new"));
    EXPECT_FALSE(model.canUndo());
    EXPECT_FALSE(model.isModified());
}

TEST(TextModel, ClearUndoKeepsTheChangedMark) {
    TextModel model;
    model.replace(0, 0, QStringLiteral("a"));
    model.clearUndo();
    EXPECT_FALSE(model.canUndo());
    EXPECT_TRUE(model.isModified());
}

// Seeded random edits of every kind, undone to the start and redone to the end, each state
// checked against the texts recorded on the way.
TEST(TextModel, RandomHistoryUndoesAndRedoesExactly) {
    const QString alphabet = QStringLiteral(u"ab\r\n\u2028\u2029\u00A0あ");
    QRandomGenerator random(77);
    TextModel model;
    QString start = QStringLiteral(u"start\r\n\U0001F600");
    while (start.size() < 3 * TextBuffer::kLoadChunk) // over several chunks
        start += alphabet.at(random.bounded(alphabet.size()));
    model.setText(start);
    std::vector<QString> states{model.text()};
    for (int i = 0; i < 600; ++i) {
        const qsizetype start = random.bounded(model.length() + 1);
        const qsizetype length = std::min<qsizetype>(model.length() - start, random.bounded(3));
        QString text;
        for (int n = random.bounded(4); n > 0; --n)
            text += alphabet.at(random.bounded(alphabet.size()));
        const EditKind kind = static_cast<EditKind>(random.bounded(3));
        if (random.bounded(10) == 0) model.breakUndoCoalescing();
        model.replace(start, length, text, kind);
        states.push_back(model.text());
    }
    std::vector<QString> undone{model.text()};
    while (model.canUndo()) {
        ASSERT_TRUE(model.undo().has_value());
        undone.push_back(model.text());
    }
    EXPECT_EQ(undone.back(), states.front());
    for (auto it = undone.rbegin() + 1; it != undone.rend(); ++it) {
        ASSERT_TRUE(model.redo().has_value());
        ASSERT_EQ(model.text(), *it);
    }
    EXPECT_EQ(model.text(), states.back());
    // Every undone state is one the edits went through, in order.
    auto next = states.begin();
    for (auto it = undone.rbegin(); it != undone.rend(); ++it) {
        next = std::find(next, states.end(), *it);
        ASSERT_NE(next, states.end());
    }
}

// Many edits at once: one step that brings back the exact texts, reported as one change spanning
// them, with the changed parts selected after undo and redo; edits that change nothing leave no step.
TEST(TextModel, EditsAtOnceAreOneStepHoldingOnlyWhatChanged) {
    QString before;
    for (int i = 0; i < 3000; ++i)
        before += QStringLiteral(u"テスト Test\r\n");
    TextModel model;
    model.setText(before);
    Recorder rec(model);
    type(model, 0, QStringLiteral("x"));
    const QString typed = model.text();
    TextEdits edits;
    for (qsizetype at = typed.indexOf(u' '); at >= 0; at = typed.indexOf(u' ', at + 1))
        edits.add(at, 1, QString());
    const qsizetype firstSpace = typed.indexOf(u' ');
    ASSERT_TRUE(model.applyEdits(edits));
    QString after = typed;
    after.remove(u' ');
    EXPECT_EQ(model.text(), after);
    ASSERT_FALSE(rec.changes.empty());
    const Recorder::Change spanning{firstSpace, typed.lastIndexOf(u' ') + 1 - firstSpace,
                                    typed.lastIndexOf(u' ') + 1 - firstSpace - 3000};
    EXPECT_EQ(rec.changes.back(), spanning);

    EXPECT_FALSE(model.applyEdits(model.differenceTo(after)));          // nothing changes
    EXPECT_FALSE(model.applyEdits(edits));                              // reaches past the text
    EXPECT_EQ(model.undo(), (TextRange{firstSpace, spanning.removed})); // the edits only, not the typing
    EXPECT_EQ(model.text(), typed);
    EXPECT_EQ(model.redo(), (TextRange{firstSpace, spanning.added}));
    EXPECT_EQ(model.text(), after);
    EXPECT_EQ(model.undo(), (TextRange{firstSpace, spanning.removed}));
    EXPECT_TRUE(model.undo().has_value());
    EXPECT_EQ(model.text(), before);
    EXPECT_FALSE(model.canUndo());
    EXPECT_TRUE(model.redo().has_value());
    EXPECT_TRUE(model.redo().has_value());
    EXPECT_EQ(model.text(), after);
}

TEST(TextModel, EditsAtOnceInAGroupAndWhileSuspended) {
    TextModel model;
    model.setText(QStringLiteral("abc\ndef\nghi"));
    model.beginEditGroup();
    model.replace(0, 1, QStringLiteral("A"));
    model.applyEdits(model.differenceTo(QStringLiteral("Abc\nDEf\ngHi")));
    model.replace(11, 0, QStringLiteral("!"));
    model.endEditGroup();
    EXPECT_EQ(model.text(), QStringLiteral("Abc\nDEf\ngHi!"));
    EXPECT_EQ(model.undo(), (TextRange{0, 1}));
    EXPECT_EQ(model.text(), QStringLiteral("abc\ndef\nghi"));
    EXPECT_FALSE(model.canUndo());
    model.redo();
    EXPECT_EQ(model.text(), QStringLiteral("Abc\nDEf\ngHi!"));

    model.setUndoSuspended(true);
    EXPECT_TRUE(model.applyEdits(model.differenceTo(QStringLiteral("xyz"))));
    model.setUndoSuspended(false);
    EXPECT_EQ(model.text(), QStringLiteral("xyz"));
    EXPECT_FALSE(model.canUndo());
}

// Replacing the whole text keeps what it replaces for undo: a text in the block it was loaded in
// (edited and undone back into it) is kept shared, not copied.
TEST(TextModel, ReplacingAWholeLoadedTextSharesIt) {
    QString text(64 * 1024, QLatin1Char('a'));
    for (qsizetype i = 100; i < text.size(); i += 100)
        text[i] = QLatin1Char('\n');
    const QChar* base = text.constData();
    TextModel model;
    model.setText(text);
    text = QString(); // the model's is the only reference: edits may be written into it
    TextEdits edits;
    ASSERT_TRUE(edits.add(5000, 1, u"b"));
    ASSERT_TRUE(model.applyEdits(std::move(edits)));
    ASSERT_TRUE(model.undo());
    ASSERT_EQ(model.text().constData(), base);
    ASSERT_TRUE(model.replace(0, model.length(), QStringLiteral("x")));
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(model.text().constData(), base);
}

// A key typed over the whole of a large text costs the same whatever edits came before it: what it
// removes is kept for its undo without copying the text, which edits anywhere leave in many pieces
// (the edits before it: typing at three places, a paste, a paste undone, a deletion). Its undo and
// redo give back each text exactly.
TEST(TextModel, AKeyOverAWholeTextEditedAnywhereCopiesNoneOfIt) {
    QString loaded;
    for (int i = 0; loaded.size() < 80 * TextBuffer::kMaxChunk; ++i)
        loaded += QStringLiteral(u"line %1 あい\r\n").arg(i);
    struct Case {
        const char* name;
        std::function<void(TextModel&)> edits;
    };
    const Case cases[] = {
        {"just loaded", [](TextModel&) {}},
        {"typed at three places",
         [](TextModel& m) {
             for (const qsizetype at : {qsizetype(0), m.length() / 2, m.length()})
                 type(m, at, QStringLiteral("abc"));
         }},
        {"pasted", [](TextModel& m) { m.replace(m.length() / 3, 2, QStringLiteral("pasted\ntext")); }},
        {"pasted and undone",
         [](TextModel& m) {
             type(m, 10, QStringLiteral("x"));
             m.replace(m.length() / 3, 0, QStringLiteral("pasted"));
             ASSERT_TRUE(m.undo());
         }},
        {"deleted", [](TextModel& m) { m.replace(m.length() - 5000, 3, QString(), EditKind::Deleting); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextModel model;
        model.setText(loaded);
        c.edits(model);
        const QString before = model.text();
        const qsizetype lines = before.count(QLatin1Char('\n')) + before.count(QLatin1Char('\r')) -
                                before.count(QStringLiteral("\r\n")) + 1;
        ASSERT_EQ(model.lineCount(), lines);
        const qint64 copied = model.unitsCopied();
        model.breakUndoCoalescing();
        ASSERT_TRUE(model.replace(0, model.length(), QStringLiteral("5"), EditKind::Typing));
        EXPECT_EQ(model.unitsCopied() - copied, 0) << "the text removed was copied";
        type(model, 1, QStringLiteral("67")); // joins the key's step
        EXPECT_EQ(model.text(), QStringLiteral("567"));
        EXPECT_EQ(model.undo(), (TextRange{0, before.size()}));
        ASSERT_EQ(model.text(), before);
        EXPECT_EQ(model.lineCount(), lines);
        ASSERT_TRUE(model.redo());
        EXPECT_EQ(model.text(), QStringLiteral("567"));
        ASSERT_TRUE(model.undo());
        EXPECT_EQ(model.text(), before);
    }
}

// A large selection deleted and the deletions that join it are one step, whichever side they come
// from; its undo gives back all of it.
TEST(TextModel, DeletionsJoinALargeDeletionAsOneStep) {
    QString loaded;
    for (int i = 0; loaded.size() < 40 * TextBuffer::kMaxChunk; ++i)
        loaded += QStringLiteral("%1\r").arg(i);
    TextModel model;
    model.setText(loaded);
    type(model, 7, QStringLiteral("x")); // pieces
    const QString before = model.text();
    const qsizetype start = 9000, length = 30 * TextBuffer::kMaxChunk;
    model.breakUndoCoalescing();
    ASSERT_TRUE(model.replace(start, length, QString(), EditKind::Deleting));
    ASSERT_TRUE(model.replace(start, 2, QString(), EditKind::Deleting));     // forward Delete
    ASSERT_TRUE(model.replace(start - 1, 1, QString(), EditKind::Deleting)); // Backspace
    for (qsizetype at = start - 2; at >= start - 5001; --at) // held down, past a chunk's size
        ASSERT_TRUE(model.replace(at, 1, QString(), EditKind::Deleting));
    QString expected = before;
    expected.remove(start - 5001, length + 5003);
    ASSERT_EQ(model.text(), expected);
    EXPECT_EQ(model.undo(), (TextRange{start - 5001, length + 5003}));
    EXPECT_EQ(model.text(), before);
    ASSERT_TRUE(model.undo()); // the typing before it
    EXPECT_EQ(model.text(), loaded);
}
