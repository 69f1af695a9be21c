// Measuring the wrapped rows of every line of a large text, as the view does in idle time, beside
// a bare loop of one QTextLayout per line (what any exact count on top of Qt costs). The view
// counts rows without laying lines out where it can promise QTextLayout's count; the row totals
// are printed side by side and must be equal (the program fails when they differ), with the share of
// lines that still needed a layout.
#include "BenchCorpus.h"

#include "app/ui/AppLinks.h"
#include "editor/TextModel.h"
#include "editor/ui/RowMeasurer.h"
#include "editor/ui/TextLayoutCache.h"
#include "text/NSFont.h"

#include <QApplication>
#include <QTextLayout>

#include <cstdio>

int main(int argc, char** argv) {
    // Alerts on the standard error and long work unshown, until the benchmark puts its own in place.
    App::installDefaults();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int mib = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    const QString text = bench::japaneseEnglishText(qsizetype(mib) * 1024 * 1024);
    TextModel model;
    model.setText(text);
    QStringList lines;
    for (qsizetype i = 0; i < model.lineCount(); ++i)
        lines.append(model.lineText(i));

    // The view's text font: kerning and ligatures off, shaping kept.
    const QFont font =
        NSFont::withoutKerningAndLigatures(NSFont::getNSFont(QStringLiteral("HiraKakuProN-W3"), 12));
    bench::Timing totalOurs(0, 0), totalBare(0, 0);
    bool allEqual = true;
    for (double wrap : {880.0, 300.0}) {
        LayoutConfig config;
        config.font = font;
        config.wrapWidth = wrap;
        config.tabDistance = 24;
        config.rowHeight = 25;
        config.ascent = 14;
        config.charWidth = 10;
        config.measureAll = true;
        TextLayoutCache cache(model);
        cache.setConfig(config);
        const bench::Timing s = bench::timed([&] {
            while (cache.measureSome(1000)) {
            }
        });
        const qsizetype measured = cache.rowIndex().totalRows();

        qsizetype rows = 0;
        const bench::Timing bare = bench::timed([&] {
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            option.setTabStopDistance(config.tabDistance);
            QTextLayout layout;
            layout.setFont(font);
            layout.setTextOption(option);
            for (const QString& line : lines) {
                layout.setText(line);
                layout.beginLayout();
                int count = 0;
                for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
                    row.setLineWidth(wrap);
                    ++count;
                }
                layout.endLayout();
                rows += std::max(count, 1);
            }
        });
        // The count alone, as a counting thread does it: one reader through every line, its
        // characters learned before, best of 5 (no goal; for seeing where the processor time goes).
        RowMeasurer measurer(font, config.tabDistance);
        for (const QString& line : lines)
            measurer.rows(line, wrap);
        RowMeasurer reader = measurer.reader();
        qsizetype counted = 0, units = 0;
        bench::Timing alone(1e30, 1e30);
        for (int run = 0; run < 5; ++run) {
            counted = units = 0;
            const bench::Timing t = bench::timed([&] {
                for (const QString& line : lines) {
                    counted += std::max(0, reader.rows(line, wrap));
                    units += line.size();
                }
            });
            alone.cpu = std::min(alone.cpu, t.cpu);
        }
        std::printf("measuring %d MiB (%lld lines) at wrap width %.0f\n", mib, (long long)model.lineCount(),
                    wrap);
        std::printf("  the count alone on one thread: processor %.3f s, %.2f ns a unit (%lld rows)\n",
                    alone.cpu, 1e9 * alone.cpu / double(std::max<qsizetype>(1, units)), (long long)counted);
        std::printf("  rows: view %lld, QTextLayout %lld: %s\n", (long long)measured, (long long)rows,
                    bench::sameOutput(measured == rows) ? "equal" : "DIFFERENT");
        std::printf("  pieces laid out by QTextLayout instead of counted: %lld of %lld (%.2f%%)\n",
                    (long long)cache.declinedPieces(), (long long)cache.countedPieces(),
                    cache.countedPieces()
                        ? 100.0 * double(cache.declinedPieces()) / double(cache.countedPieces())
                        : 0.0);
        bench::printRatio("  view's measuring vs one reused QTextLayout", s, bare);
        bench::printGoal(s, bare, 0.1);
        totalOurs.add(s);
        totalBare.add(bare);
        allEqual = allEqual && measured == rows;
    }
    bench::printRatio("both widths", totalOurs, totalBare);
    std::printf("  row counts at both widths: %s\n", allEqual ? "equal" : "DIFFERENT");
    bench::printGoal(totalOurs, totalBare, 0.1);
    return bench::verdictExit();
}
