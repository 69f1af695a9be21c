// The document window's whole-text commands when memory runs out: each runs in a copy of this
// process whose address space may grow only a little (RLIMIT_AS), and ends with an alert naming
// it, the program alive, and the text and its undo history as they were.
#include "AddressSpaceLimit.h"
#include "DocumentWindowTestSupport.h"
#include "RowBuilders.h"
#include "TestSupport.h"

#include "document/ui/InfoSheet.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "shared/ui/Alive.h"
#include "text/Installed.h"
#include "text/TextEdits.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include <malloc.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <unistd.h>

using doctest::Doc;

namespace {

constexpr long kMiB = 1L << 20;

QList<Formatting::RowClass> times(int count, const Formatting::RowClass& one) {
    return QList<Formatting::RowClass>(count, one);
}

QString lines(int count, const QString& line) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += line + QLatin1Char('\n');
    return text;
}

// Whether the view holds exactly `expected`, read piece by piece: no copy of a large text is made
// where memory is short.
bool holds(const QuimbrelTextView* view, QStringView expected) {
    if (view->model()->length() != expected.size()) return false;
    qsizetype at = 0;
    return view->model()->forEachPiece([&](QStringView piece) {
        const bool same = piece == expected.mid(at, piece.size());
        at += piece.size();
        return same;
    });
}

// What the text and the undo history of a document are, to be found again after a command.
struct State {
    QString text;
    bool canUndo = false;
    bool canRedo = false;
    qsizetype undoReach = 0;
    qsizetype redoReach = 0;
    bool modified = false;

    explicit State(const Doc& doc)
        : text(doc.text()), canUndo(doc.view()->model()->canUndo()), canRedo(doc.view()->model()->canRedo()),
          undoReach(doc.view()->model()->undoReach()), redoReach(doc.view()->model()->redoReach()),
          modified(doc.view()->model()->isModified()) {}
    bool isFoundIn(const Doc& doc) const {
        const TextModel* model = doc.view()->model();
        return holds(doc.view(), text) && model->canUndo() == canUndo && model->canRedo() == canRedo &&
               model->undoReach() == undoReach && model->redoReach() == redoReach &&
               model->isModified() == modified && doc->isDocumentChanged() == modified;
    }
};

// Runs `command` on `doc` in a copy of this process whose address space may grow by `room` bytes
// from then on. The report: whether the document is as it was before, and each alert shown.
QByteArray underLimit(const Doc& doc, long room, const std::function<void()>& command) {
    const State before(doc);
    return tovtest::runUnderAddressSpaceLimit(room, [&]() -> QByteArray {
        command();
        return before.isFoundIn(doc) ? "as it was" : "changed";
    });
}

QByteArray tooLarge(const char* command) {
    return QByteArray("as it was\n\xE2\x80\x9C") + command +
           "\xE2\x80\x9D could not be completed: its result is too large for the memory available.";
}

// A loaded text with one typed step after it, for the history to be found again.
void loadAndType(Doc& doc, const QString& text) {
    doc.load(text);
    doc.select(0, 0);
    doc.type(QStringLiteral("x"));
}

class Window1Memory : public testing::Test {
protected:
    // Large blocks are mapped and given back to the system, never kept in the heap: the room a
    // child is given is then all the room it has, whatever the test made before.
    void SetUp() override {
        TOVTEST_SKIP_WITH_ADDRESS_SANITIZER();
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        // The commands end on the memory, never on a time limit: a busy machine stretches the work
        // before the memory runs out past the search budget's ten seconds and the Perl row's
        // time-out. Both give way to what only a fault reaches; the test main puts them back.
        PcreBudget::setAllowance(tovtest::kPatientSearch);
        Formatting::setPerlRowTimeoutMs(tovtest::kPatientMs);
    }
    void TearDown() override { Formatting::ALL.clear(); }
};

// A set of rows that makes a result too large, the text it runs on and the room it has.
struct SetCase {
    const char* name;
    std::function<QList<Formatting::RowClass>()> rows;
    std::function<QString()> text;
    long room;
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

class SetMemory : public Window1Memory, public testing::WithParamInterface<SetCase> {};

QString shortLines() {
    return lines(200, QString(32, QLatin1Char('a')));
}

QList<Formatting::RowClass> doublings() {
    return times(30, rowbuild::row(QStringLiteral("RegEx: PCRE"), QStringLiteral("(?s)(.+)"),
                                   QStringLiteral("\\1\\1")));
}

// A set that runs a set of doublings.
QList<Formatting::RowClass> nestedDoublings() {
    auto nested = std::make_shared<Formatting::SetClass>();
    nested->id = QStringLiteral("2024-01-01 00:00:00");
    nested->setname = QStringLiteral("Nested");
    nested->arrRow = doublings();
    Formatting::ALL.append(nested);
    return {rowbuild::userSet(nested->id)};
}

// Every kind of row that can make a result too large: rows that double the text until it outgrows
// what the memory available can take, a Perl row whose output fits its own bound but not the
// memory left for its text, and conversions of a text as large as the bound allows. On the whole
// text and on a selection of all of it.
TEST_P(SetMemory, AResultThatOutgrowsTheMemoryEndsWithAnAlert) {
    const SetCase& c = GetParam();
    const QList<Formatting::RowClass> rows = c.rows();
    const QStringList chain{QStringLiteral("set")};
    for (const bool selectionOnly : {false, true}) {
        SCOPED_TRACE(selectionOnly ? "in the selection" : "on the whole text");
        Doc doc;
        loadAndType(doc, c.text());
        if (selectionOnly) doc.select(0, doc.view()->model()->length());
        const QByteArray report = underLimit(doc, c.room, [&] {
            Window1::runFormattingSet(
                doc.window, QString::fromLatin1(c.name), selectionOnly,
                [&](const QString& past, qsizetype offset) {
                    return Formatting::runUserSetEdits(Installed<FormattingServices>::get(), past, rows,
                                                       offset, chain);
                },
                [&](const QString& text) {
                    return Formatting::runUserSet(Installed<FormattingServices>::get(), text, rows, chain);
                });
        });
        EXPECT_EQ(report, tooLarge(c.name));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window1Memory, SetMemory,
    testing::Values(
        SetCase{"literal",
                [] {
                    return times(30, rowbuild::row(QStringLiteral("non-RegEx"), QStringLiteral("a"),
                                                   QStringLiteral("aa")));
                },
                shortLines, 64 * kMiB},
        SetCase{"PCRE in lines",
                [] {
                    return times(30, rowbuild::row(QStringLiteral("RegEx: PCRE"), QStringLiteral("(.+)"),
                                                   QStringLiteral("\\1\\1")));
                },
                shortLines, 64 * kMiB},
        SetCase{"PCRE across lines", doublings, shortLines, 64 * kMiB},
        SetCase{"nested set", nestedDoublings, shortLines, 64 * kMiB},
        SetCase{"Perl",
                [] {
                    return QList<Formatting::RowClass>{
                        rowbuild::row(QStringLiteral("RegEx: Perl"), QStringLiteral("$_ x= 28"))};
                },
                [] { return lines(40'000, QStringLiteral("abcdefghijklmnopqrstuvwxy")); }, 96 * kMiB},
        SetCase{"built-in conversion",
                [] {
                    return QList<Formatting::RowClass>{
                        rowbuild::row(QStringLiteral("Alphabet: RepAllWithFull"))};
                },
                [] { return lines(400'000, QStringLiteral("abcdefghijklmnopqrstuvwxyz")); }, 16 * kMiB},
        SetCase{"composition",
                [] {
                    return QList<Formatting::RowClass>{
                        rowbuild::row(QStringLiteral("Compose: CombiningCharacterSequence"))};
                },
                [] { return lines(400'000, QStringLiteral(u"abcdefghijklmnopqrstuvwxe\u0301")); },
                16 * kMiB}),
    [](const testing::TestParamInfo<SetCase>& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+(.)")), QStringLiteral("\\1"));
        return name.toStdString();
    });

// An undo or redo of a whole-text step that the memory available cannot take is not begun.
TEST_F(Window1Memory, AWholeTextUndoOrRedoTooLargeForTheMemoryIsNotBegun) {
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "redo" : "undo");
        Doc doc;
        doc.load(lines(100'000, QString(36, QLatin1Char('a'))));
        const QList<Formatting::RowClass> rows{
            rowbuild::row(QStringLiteral("RegEx: PCRE"), QStringLiteral("a"), QStringLiteral("c"))};
        Window1::runFormattingSet(
            doc.window, QStringLiteral("all"), false,
            [&](const QString& past, qsizetype offset) {
                return Formatting::runUserSetEdits(Installed<FormattingServices>::get(), past, rows, offset);
            },
            [&](const QString& text) {
                return Formatting::runUserSet(Installed<FormattingServices>::get(), text, rows);
            });
        ASSERT_TRUE(doc.view()->model()->canUndo());
        if (redo) doc.view()->editing().undo();
        const QByteArray report = underLimit(doc, 4 * kMiB, [&] {
            if (redo)
                doc.view()->editing().redo();
            else
                doc.view()->editing().undo();
        });
        EXPECT_EQ(report, tooLarge(redo ? "Redo" : "Undo"));
    }
}

// A large edited text (the typed key is no part of the loaded text): 40 Mi units after a short
// head that the commands work on. A copy of it, 80 MiB, is larger than any block that the heaps of
// other threads hold in reserve, so it cannot be made in the room a child is given.
constexpr qsizetype kLargeLines = qsizetype(1) << 20;
const QString kLargeLine = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789abc\n");

QString largeTextAfter(const QString& head) {
    return head + kLargeLine.repeated(kLargeLines);
}

void loadAndTypeAtTheEnd(Doc& doc, const QString& text) {
    doc.load(text);
    doc.select(text.size(), 0);
    doc.type(QStringLiteral("x"));
}

// The text tools read the selection and what lies just before it, and Replace All Line Breaks with
// LF reads the text where it lies: each finishes on a large edited text in room far smaller than
// a copy of it, with the result of a small one. Each runs in its own copy of the one document.
TEST_F(Window1Memory, TextToolsReadOnlyThePartTheyChange) {
    // clang-format off
    const QString head = QStringLiteral(u"a\u304C" "a\r\nb\rc" "b\na\n" "1\n2\n" "\u304B\u3099");
    const struct {
        const char* command;
        TextRange selection;
        QString after; // the head afterwards
        TextRange selected;
    } cases[] = {
        {"EditDeleteSpecial", {2, 0}, QStringLiteral(u"a\u304B" "a\r\nb\rc" "b\na\n" "1\n2\n" "\u304B\u3099"), {2, 0}},
        {"ToolsRemoveLineBreaks", {2, 6}, QStringLiteral(u"a\u304C" "abc" "b\na\n" "1\n2\n" "\u304B\u3099"), {2, 3}},
        {"ToolSortAscending", {8, 3}, QStringLiteral(u"a\u304C" "a\r\nb\rc" "a\nb\n" "1\n2\n" "\u304B\u3099"), {8, 3}},
        {"ToolsReverseSelectedRows", {12, 3}, QStringLiteral(u"a\u304C" "a\r\nb\rc" "b\na\n" "2\n1\n" "\u304B\u3099"), {12, 3}},
        {"ToolsComposeCCCSelection", {16, 2}, QStringLiteral(u"a\u304C" "a\r\nb\rc" "b\na\n" "1\n2\n" "\u304C"), {16, 1}},
        {"ToolsReplaceAllLineBreaks", {5, 2}, QStringLiteral(u"a\u304C" "a\nb\nc" "b\na\n" "1\n2\n" "\u304B\u3099"), {5, 2}},
    };
    // clang-format on
    Doc doc;
    const QString text = largeTextAfter(head);
    loadAndTypeAtTheEnd(doc, text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        doc.select(c.selection.start, c.selection.length);
        const QByteArray report = tovtest::runUnderAddressSpaceLimit(16 * kMiB, [&]() -> QByteArray {
            doc->handleMenuCommand(QLatin1String(c.command));
            const TextModel* model = doc.view()->model();
            const TextRange selected = doc.view()->selectedRange();
            const bool restIntact = model->length() == text.size() - head.size() + c.after.size() + 1 &&
                                    model->text(c.after.size(), 64) == QStringView(text).mid(head.size(), 64);
            return model->text(0, c.after.size()).toUtf8() +
                   (restIntact ? " and the rest" : " and another rest") + ", selected " +
                   QByteArray::number(selected.start) + "+" + QByteArray::number(selected.length);
        });
        EXPECT_EQ(report, c.after.toUtf8() + " and the rest, selected " +
                              QByteArray::number(c.selected.start) + "+" +
                              QByteArray::number(c.selected.length));
    }
}

// Info counts the text where it lies: on a large edited text it finishes in room far smaller than
// a copy of the text, with the counts of the whole text and of the selection.
TEST_F(Window1Memory, InfoCountsALargeTextWithoutACopy) {
    Doc doc;
    loadAndTypeAtTheEnd(doc, largeTextAfter(QStringLiteral(u"a\r\n😀")));
    doc.select(0, 5);
    const QByteArray report = tovtest::runUnderAddressSpaceLimit(16 * kMiB, [&]() -> QByteArray {
        doc->handleMenuCommand(QStringLiteral("ViewInfo"));
        const auto* sheet = qobject_cast<InfoSheet*>(Alive::myInfoSheet.data());
        if (!sheet) return "no sheet";
        return (QStringList{sheet->LabelCountRows->text(), sheet->LabelCountCharA->text(),
                            sheet->LabelCountCharB->text(), sheet->LabelCountCharC->text()})
            .join(u' ')
            .toUtf8();
    });
    // The head's CR LF and the emoji (one character of two units), the lines and the typed key.
    const qint64 rows = 1 + 1 + kLargeLines;
    const qint64 characters = 4 + kLargeLine.size() * kLargeLines + 1;
    EXPECT_EQ(report, QByteArray::number(rows) + ' ' + QByteArray::number(characters) + ' ' +
                          QByteArray::number(characters - 2 - kLargeLines) + " 4");
}

// A save that must hold its bytes whole (a file with another hard link is written in place) and
// cannot ends with the alert, the file as it was; a save written as it is made needs no such room.
TEST_F(Window1Memory, ASaveThatCannotHoldItsBytesEndsWithAnAlert) {
    const QString folder = tovtest::freshFolder(QStringLiteral("memory-save"));
    const QString linked = folder + QStringLiteral("/linked.txt");
    const QString plain = folder + QStringLiteral("/plain.txt");
    ASSERT_TRUE(tovtest::writeFile(linked, "old"));
    ASSERT_TRUE(tovtest::writeFile(plain, "old"));
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(),
                     QFile::encodeName(folder + QStringLiteral("/other")).constData()),
              0);
    Doc doc;
    const QString text = lines(140'000, QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    loadAndType(doc, text);
    EXPECT_EQ(underLimit(doc, 2 * kMiB, [&] { doc->saveFile(linked, false); }), tooLarge("Save"));
    EXPECT_EQ(tovtest::readFile(linked), QByteArray("old"));

    EXPECT_EQ(
        tovtest::runUnderAddressSpaceLimit(
            4 * kMiB, [&]() -> QByteArray { return doc->saveFile(plain, false) ? "saved" : "not saved"; }),
        QByteArray("saved"));
    EXPECT_EQ(tovtest::readFile(plain), (QStringLiteral("x") + text).toUtf8());
}

} // namespace
