// Loading, typing and long-line figures of the document text model on 100 MiB of text.
#include "BenchCorpus.h"
#include "BenchSupport.h"

#include "app/ui/AppLinks.h"
#include "editor/TextModel.h"

#include <cstdio>

namespace {

using bench::kMiB;
using bench::resetPeak;
using bench::statusKiB;

double mib(qsizetype kib) {
    return double(kib) / 1024.0;
}

// Reads every page of the text once, as the decoder that made it would have written it.
void touch(const QString& text) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < text.size(); i += 1024)
        sum += text.at(i).unicode();
    if (sum == 1) std::printf(" ");
}

// printRatio for times of a few microseconds.
void printMicroRatio(const char* what, double ours, double baseline) {
    std::printf("%-48s ours %9.3f us  baseline %9.3f us  ratio %.3f\n", what, ours * 1e6, baseline * 1e6,
                baseline > 0 ? ours / baseline : 0.0);
}

// Reads what a view shows on its first screen: 60 lines from `first`.
qsizetype readScreen(const TextModel& model, qsizetype first) {
    qsizetype units = 0;
    for (qsizetype line = first; line < std::min(first + 60, model.lineCount()); ++line)
        units += model
                     .text(model.lineStart(line),
                           std::min<qsizetype>(model.lineEnd(line) - model.lineStart(line), 300))
                     .size();
    return units;
}

void load(const char* name, QString text, qsizetype utf8Bytes) {
    touch(text);
    resetPeak();
    const qsizetype rssBefore = statusKiB("VmRSS:");
    TextModel model;
    const double loadTime = bench::seconds([&] { model.setText(text); });
    text = QString(); // the model shares the data; drop the caller's reference as a loader would
    qsizetype units = 0;
    const double screenTime = bench::seconds([&] { units = readScreen(model, 0); });
    const qsizetype peak = statusKiB("VmHWM:");
    std::printf("%s: %.0f MiB UTF-8, %.0f MiB UTF-16, %lld lines\n", name, double(utf8Bytes) / kMiB,
                double(model.length()) * 2 / kMiB, (long long)model.lineCount());
    std::printf("  setText %.3f s (%.0f MiB/s of UTF-8), first screen read %.6f s (%lld units)\n", loadTime,
                double(utf8Bytes) / kMiB / loadTime, screenTime, (long long)units);
    std::printf("  memory: resident before %.1f MiB, peak %.1f MiB = %.2f x the UTF-8 size; "
                "the model added %.1f MiB over the text\n",
                mib(rssBefore), mib(peak), mib(peak) * kMiB / double(utf8Bytes), mib(peak - rssBefore));
}

// Average seconds of one keystroke typed at `at` over `count` keystrokes, and of the first one.
struct Typing {
    double first;
    double average;
};
Typing typeAt(TextModel& model, qsizetype at, int count) {
    Typing result{};
    const QString key = QStringLiteral(u"あ");
    result.first = bench::seconds([&] { model.replace(at, 0, key, EditKind::Typing); });
    result.average = bench::seconds([&] {
                         for (int i = 1; i <= count; ++i)
                             model.replace(at + i, 0, key, EditKind::Typing);
                     }) /
                     count;
    return result;
}

// Keystrokes at scattered places: each lands in a chunk not written before.
double scatteredKeystroke(TextModel& model, int count) {
    const QString key = QStringLiteral("x");
    quint32 state = 99;
    return bench::seconds([&] {
               for (int i = 0; i < count; ++i) {
                   state = state * 1664525u + 1013904223u;
                   model.breakUndoCoalescing();
                   model.replace(qsizetype(state % quint32(model.length())), 0, key, EditKind::Typing);
               }
           }) /
           count;
}

} // namespace

int main() {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    std::printf("== loading 100 MiB\n");
    {
        const QString text = bench::japaneseEnglishText(100 * kMiB);
        load("Japanese/English", text, text.toUtf8().size());
    }
    load("ASCII", bench::asciiText(100 * kMiB), 100 * kMiB);

    std::printf("== one keystroke in the middle\n");
    TextModel big;
    big.setText(bench::japaneseEnglishText(100 * kMiB));
    touch(big.text());
    TextModel small;
    small.setText(bench::japaneseEnglishText(1024));
    const Typing bigTyping = typeAt(big, big.length() / 2, 20000);
    const Typing smallTyping = typeAt(small, small.length() / 2, 20000);
    printMicroRatio("first keystroke, 100 MiB vs 1 KiB", bigTyping.first, smallTyping.first);
    printMicroRatio("keystroke (mean of 20000), 100 MiB vs 1 KiB", bigTyping.average, smallTyping.average);
    printMicroRatio("keystroke at a new place, 100 MiB vs 1 KiB", scatteredKeystroke(big, 2000),
                    scatteredKeystroke(small, 2000));
    const double bigUndo = bench::seconds([&] { big.undo(); });
    const double smallUndo = bench::seconds([&] { small.undo(); });
    printMicroRatio("undo of one step, 100 MiB vs 1 KiB", bigUndo, smallUndo);

    std::printf("== a single line of 1,000,000 characters\n");
    TextModel line;
    const double lineLoad = bench::seconds(
        [&] { line.setText(bench::asciiText(1000000).replace(QLatin1Char('\n'), QLatin1Char(' '))); });
    const Typing atEnd = typeAt(line, line.length(), 10000);
    QString window;
    const double windowRead = bench::seconds([&] {
                                  for (int i = 0; i < 1000; ++i)
                                      window = line.text(500000 + i, 200);
                              }) /
                              1000;
    std::printf("  setText %.3f ms, %lld line(s)\n", lineLoad * 1e3, (long long)line.lineCount());
    std::printf("  insert at its end: first %.3f us, mean of 10000 %.3f us\n", atEnd.first * 1e6,
                atEnd.average * 1e6);
    std::printf("  read 200 units from its middle: %.3f us\n", windowRead * 1e6);
    printMicroRatio("keystroke at the end of the long line vs 1 KiB", atEnd.average, smallTyping.average);
    return 0;
}
