// Running perl -c on a one-liner and shortening its verdict.
#include "shared/CheckRegExPerl.h"

#include "text/PerlProcess.h"
#include "text/forRegExMBSGeneral.h"

namespace Other {
namespace {

// Read by each CheckRegExPerl call as it builds its request, so a value set through
// setPerlCheckTimeoutMs applies from the next check on.
int checkTimeoutMs = 30000;

// Only these four characters are trimmed, fewer than QString::trimmed would remove.
bool isTrimmedSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

} // namespace

QString CleanPerlVerdict(const QString& output) {
    QString text = forRegExMBSGeneral::RegExMBS_ReplaceAll(output, QStringLiteral(" at \\-e.+"), QString(),
                                                           false, ownPatternFailures());
    text = forRegExMBSGeneral::RegExMBS_ReplaceAll(text, QStringLiteral("^\\-e had.+"), QString(), false,
                                                   ownPatternFailures());
    text.replace(QStringLiteral("-e "), QString(), Qt::CaseInsensitive);
    // Indices move inward first, so only one copy is made, by mid.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmedSpace(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmedSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString CheckRegExPerl(const QString& code) {
    PerlProcess::Request request;
    // -CIO puts standard input and output in UTF-8, and -Mutf8 reads the code as UTF-8.
    request.arguments = {QStringLiteral("-CIO"), QStringLiteral("-Mutf8"), QStringLiteral("-ce"), code};
    // perl's complaints come on stderr, so merging puts them in the output.
    request.mergeChannels = true;
    request.timeoutMs = checkTimeoutMs;
    const PerlProcess::Result result = PerlProcess::run(request);
    // Without perl there is no verdict; the reason why stands in for the shell's complaint.
    const QString output = result.started ? QString::fromUtf8(result.output) : result.errorText;
    return CleanPerlVerdict(output);
}

int perlCheckTimeoutMs() {
    return checkTimeoutMs;
}

void setPerlCheckTimeoutMs(int ms) {
    checkTimeoutMs = ms;
}

} // namespace Other
