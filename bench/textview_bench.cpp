// The text view beside QPlainTextEdit: loading 100 MiB with the first paint, one keystroke in a large
// and a small document, and one keystroke at the end of a line of a million characters.
#include "BenchCorpus.h"
#include "BenchSupport.h"

#include "editor/ui/QuimbrelTextView.h"
#include "shared/forPlefs.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

using bench::kMiB;
using bench::resetPeak;
using bench::statusKiB;

void printMsRatio(const char* what, double ours, double baseline) {
    std::printf("%-48s ours %9.3f ms  baseline %9.3f ms  ratio %.3f\n", what, ours * 1e3, baseline * 1e3,
                baseline > 0 ? ours / baseline : 0.0);
}

QuimbrelTextView* makeView(bool wrap) {
    auto* view = new QuimbrelTextView;
    view->basicSettings();
    view->turnOff();
    view->setLineWrap(wrap);
    view->resize(900, 700);
    view->show();
    (void)QTest::qWaitForWindowExposed(view);
    return view;
}

QPlainTextEdit* makeEdit(bool wrap) {
    auto* edit = new QPlainTextEdit;
    edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit->resize(900, 700);
    edit->show();
    (void)QTest::qWaitForWindowExposed(edit);
    return edit;
}

// Average seconds of one keystroke and the repaint it asks for (what it marked as needing paint,
// painted and flushed as the event loop would).
double keystrokes(QWidget* target, int count) {
    return bench::seconds([&] {
               for (int i = 0; i < count; ++i) {
                   QTest::keyClick(target, Qt::Key_A);
                   QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
               }
           }) /
           count;
}

void load(const QString& text, qsizetype utf8Bytes) {
    std::printf("Loading %.0f MiB of UTF-8 (%lld UTF-16 units) and painting the first screen\n",
                double(utf8Bytes) / kMiB, (long long)text.size());
    for (bool wrap : {true, false}) {
        resetPeak();
        QuimbrelTextView* view = makeView(wrap);
        const double ours = bench::seconds([&] {
            view->setString(text);
            view->viewport()->repaint();
        });
        const double peak = double(statusKiB("VmHWM:")) * 1024;
        delete view;
        resetPeak();
        QPlainTextEdit* edit = makeEdit(wrap);
        const double baseline = bench::seconds([&] {
            edit->setPlainText(text);
            edit->viewport()->repaint();
        });
        const double basePeak = double(statusKiB("VmHWM:")) * 1024;
        delete edit;
        bench::printRatio(wrap ? "load + first paint, wrap on" : "load + first paint, wrap off", ours,
                          baseline);
        std::printf("  peak resident: ours %.0f MiB = %.2f x the file; QPlainTextEdit %.0f MiB = %.2f x\n",
                    peak / kMiB, peak / double(utf8Bytes), basePeak / kMiB, basePeak / double(utf8Bytes));
    }
}

void typing(const QString& large, const QString& small) {
    std::printf("One keystroke and its repaint in the middle of a document\n");
    for (bool wrap : {true, false}) {
        double ours[2], theirs[2];
        const QString* texts[2] = {&large, &small};
        for (int k = 0; k < 2; ++k) {
            const QString& text = *texts[k];
            QuimbrelTextView* view = makeView(wrap);
            view->setString(text);
            const qsizetype middle = view->model()->lineStart(view->model()->lineCount() / 2);
            view->setSelectedRange(middle, 0);
            view->scrollRangeToVisible(middle, 0);
            view->setFocus();
            view->viewport()->repaint();
            ours[k] = keystrokes(view, 300);
            delete view;
            QPlainTextEdit* edit = makeEdit(wrap);
            edit->setPlainText(text);
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(int(text.size() / 2));
            edit->setTextCursor(cursor);
            edit->ensureCursorVisible();
            edit->viewport()->repaint();
            theirs[k] = keystrokes(edit, k == 0 ? 30 : 300);
            delete edit;
        }
        std::printf(
            "  wrap %s: ours 100 MiB %.3f ms, 1 KiB %.3f ms, ratio %.2f; QPlainTextEdit 100 MiB %.3f ms, "
            "1 KiB %.3f ms, ratio %.2f\n",
            wrap ? "on " : "off", ours[0] * 1e3, ours[1] * 1e3, ours[0] / ours[1], theirs[0] * 1e3,
            theirs[1] * 1e3, theirs[0] / theirs[1]);
    }
}

void longLine(const QString& line) {
    std::printf("One keystroke at the end of a line of %lld characters\n", (long long)line.size());
    for (bool wrap : {true, false}) {
        QuimbrelTextView* view = makeView(wrap);
        const double oursLoad = bench::seconds([&] {
            view->setString(line);
            view->setSelectedRange(line.size(), 0);
            view->scrollRangeToVisible(line.size(), 0);
            view->setFocus();
            view->viewport()->repaint();
        });
        const double ours = keystrokes(view, 50);
        delete view;
        QPlainTextEdit* edit = makeEdit(wrap);
        const double theirLoad = bench::seconds([&] {
            edit->setPlainText(line);
            edit->moveCursor(QTextCursor::End);
            edit->ensureCursorVisible();
            edit->viewport()->repaint();
        });
        const double baseline = keystrokes(edit, 3);
        delete edit;
        printMsRatio(wrap ? "keystroke at the end, wrap on" : "keystroke at the end, wrap off", ours,
                     baseline);
        std::printf("  (loading and showing the end: ours %.3f s, QPlainTextEdit %.3f s)\n", oursLoad,
                    theirLoad);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    forPlefs::pNewDocPrioritizeReadingSpeed = true;
    const qsizetype bytes = 100 * kMiB;
    QString large = bench::japaneseEnglishText(bytes);
    const QString small = bench::japaneseEnglishText(1024);
    QString line = bench::japaneseEnglishText(4 * kMiB, 99);
    line.remove(QLatin1Char('\n'));
    line.truncate(1000000);

    load(large, bytes);
    typing(large, small);
    longLine(line);
    return 0;
}
