// The find panel on about 100 MiB of Japanese/English text in an offscreen document window: Replace
// All with a PCRE pattern and template beside `perl -CSD -pe`, and Next and Previous to one marker
// at the far end of the text (a pattern, and plain text ignoring case) beside `pcre2grep -c -u`
// counting the same in the file. Each of ours is the press of the button until the hit is
// selected (or the text replaced, as one undo step), the best of three; the first search of a text,
// which also prepares it for matching, is printed as well. Without pcre2grep (Debian's
// pcre2-utils) the search rows are skipped with a note.
//
//   find_bench [MiB]   (100 unless given)
#include "BenchAlerts.h"
#include "BenchCorpus.h"
#include "BenchSupport.h"

#include "app/ui/App.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/ui/FindLinks.h"
#include "find/ui/FindPanel.h"
#include "shared/Alerts.h"
#include "shared/forPlefs.h"
#include "text/forRegExMBSGeneral.h"

#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using bench::kMiB;

const QString kPattern = QStringLiteral("([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])");
const QString kTemplate = QStringLiteral("\\1\\2");
const QString kPerlCode = QStringLiteral("s/([\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]) +([A-Za-z])/$1$2/g");
const QString kMarker = QStringLiteral("QZXJ-2024");

// A command-line program's seconds (best of three); negative when it fails.
double programSeconds(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
    bool ok = true;
    const double s = bench::best([&] {
        QProcess p;
        p.start(program, args);
        ok = ok && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit;
        if (output) *output = p.readAllStandardOutput();
        if (!output) p.readAllStandardOutput();
    });
    return ok ? s : -1.0;
}

struct Search {
    const char* what;
    bool previous;
    bool regEx;
    bool ignoreCase;
    QString find;
    QStringList grepArgs;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qsizetype mib = argc > 1 ? std::atoll(argv[1]) : 100;
    bench::CountingSink alerts;
    Other::setAlertSink(&alerts);
    FindPanel::beeper = [] {};
    forPlefs::pFindWrapAround = false;

    QTemporaryDir dir;
    const QString body = bench::japaneseEnglishText(mib * kMiB);
    const QString atEnd = body + kMarker;
    const QString atStart = kMarker + body;
    const QString endPath = dir.filePath(QStringLiteral("end.txt"));
    const QString startPath = dir.filePath(QStringLiteral("start.txt"));
    if (!bench::writeAll(endPath, atEnd.toUtf8()) || !bench::writeAll(startPath, atStart.toUtf8())) return 1;
    std::printf("text: %lld MiB of UTF-8, %lld UTF-16 units\n", (long long)mib, (long long)atEnd.size());

    FindPanelLinks::install();
    Window1* window = App::createNewWindow();
    QuimbrelTextView* view = window->myTextView;
    App::services().showFindPanel();
    FindPanel* panel = FindPanel::existing();
    // The windows are shown and laid out before the user presses a button.
    QCoreApplication::processEvents();
    auto setFields = [&](const QString& find, const QString& replace, bool regEx, bool ignoreCase) {
        panel->findTextArea->setString(find);
        panel->replaceTextArea->setString(replace);
        panel->CheckRegEx->setChecked(regEx);
        panel->CheckIgnoreCase->setChecked(ignoreCase);
        panel->CheckInSelection->setChecked(false);
    };

    // Replace All: the press until the text is replaced, as one undo step.
    setFields(kPattern, kTemplate, true, false);
    double replaceSeconds = 1e30;
    qsizetype replacedLength = 0;
    bool oneStep = true;
    // One press first, not counted: the first allocations of a few hundred MiB wait for the kernel
    // to find free memory, which says nothing about the press.
    for (int run = -1; run < 3; ++run) {
        view->setString(atEnd);
        view->setSelectedRange(0, 0);
        const double s = bench::seconds([&] { panel->ButtonReplaceAll->click(); });
        if (run >= 0)
            replaceSeconds = std::min(replaceSeconds, s);
        else
            std::printf("  first press, not counted: %.3f s\n", s);
        replacedLength = view->string().size();
        view->undo();
        oneStep = oneStep && view->string().size() == atEnd.size() && !view->model()->canUndo();
    }
    QByteArray perlOut;
    bool perlOk = true;
    const double perlSeconds = bench::best([&] {
        QProcess perl;
        perl.setStandardOutputFile(QProcess::nullDevice());
        perl.start(QStringLiteral("perl"),
                   {QStringLiteral("-CSD"), QStringLiteral("-pe"), kPerlCode, endPath});
        perlOk = perlOk && perl.waitForFinished(-1) && perl.exitCode() == 0;
    });
    if (!perlOk || replacedLength == atEnd.size() || !oneStep) {
        std::fprintf(stderr, "find_bench: Replace All did not replace in one undo step, or perl failed\n");
        return 1;
    }
    std::printf("Replace All: %lld UTF-16 units fewer\n", (long long)(atEnd.size() - replacedLength));
    // The parts of the press: the engine's replace-all on the prepared text, and the view taking
    // the result as one undo step.
    const PcreSubject prepared(atEnd);
    QString engineResult;
    const double engineSeconds = bench::best([&] {
        engineResult = forRegExMBSGeneral::RegExMBS_ReplaceAll(prepared, kPattern, kTemplate, false);
    });
    double viewSeconds = 1e30;
    for (int run = 0; run < 3; ++run) {
        view->setString(atEnd);
        viewSeconds = std::min(viewSeconds, bench::seconds([&] { view->ReplaceAllText(engineResult); }));
    }
    std::printf("  the engine alone %.3f s (ratio %.3f), the view's ReplaceAllText %.3f s\n", engineSeconds,
                perlSeconds > 0 ? engineSeconds / perlSeconds : 0.0, viewSeconds);
    bench::printRatio("Replace All vs perl -CSD -pe s///g", replaceSeconds, perlSeconds);
    bench::printGoal(replaceSeconds, perlSeconds, 0.5);

    const QString grep = QStandardPaths::findExecutable(QStringLiteral("pcre2grep"));
    if (grep.isEmpty()) {
        std::printf("skipped: Next and Previous need pcre2grep (Debian package pcre2-utils)\n");
        return alerts.count == 0 ? 0 : 1;
    }
    const Search searches[] = {
        {"Next QZXJ-\\d+ vs pcre2grep -c -u",
         false,
         true,
         false,
         QStringLiteral("QZXJ-\\d+"),
         {QStringLiteral("-c"), QStringLiteral("-u"), QStringLiteral("QZXJ-\\d+"), endPath}},
        {"Next qzxj-2024 ignoring case vs pcre2grep -c -u -i",
         false,
         false,
         true,
         QStringLiteral("qzxj-2024"),
         {QStringLiteral("-c"), QStringLiteral("-u"), QStringLiteral("-i"), QStringLiteral("qzxj-2024"),
          endPath}},
        {"Previous QZXJ-\\d+ vs pcre2grep -c -u",
         true,
         true,
         false,
         QStringLiteral("QZXJ-\\d+"),
         {QStringLiteral("-c"), QStringLiteral("-u"), QStringLiteral("QZXJ-\\d+"), startPath}},
        {"Previous qzxj-2024 ignoring case vs pcre2grep -c -u -i",
         true,
         false,
         true,
         QStringLiteral("qzxj-2024"),
         {QStringLiteral("-c"), QStringLiteral("-u"), QStringLiteral("-i"), QStringLiteral("qzxj-2024"),
          startPath}},
    };
    bool allFound = true;
    for (const Search& s : searches) {
        view->setString(s.previous ? atStart : atEnd);
        const qsizetype end = view->model()->length();
        const TextRange expected =
            s.previous ? TextRange{0, kMarker.size()} : TextRange{end - kMarker.size(), kMarker.size()};
        setFields(s.find, QString(), s.regEx, s.ignoreCase);
        QPushButton* button = s.previous ? panel->ButtonPrevious : panel->ButtonNext;
        auto press = [&] {
            view->setSelectedRange(s.previous ? end : 0, 0);
            return bench::seconds([&] { button->click(); });
        };
        const double first = press();
        double best = 1e30;
        for (int run = 0; run < 3; ++run)
            best = std::min(best, press());
        allFound = allFound && view->selectedRange() == expected;
        QByteArray count;
        const double grepSeconds = programSeconds(grep, s.grepArgs, &count);
        if (count.trimmed() != "1") allFound = false;
        std::printf("  first search of the text (prepares it): %.3f s\n", first);
        bench::printRatio(s.what, best, grepSeconds);
        bench::printGoal(best, grepSeconds, 1.0);
    }
    if (!allFound) {
        std::fprintf(stderr, "find_bench: a search did not select the marker\n");
        return 1;
    }
    return alerts.count == 0 ? 0 : 1;
}
