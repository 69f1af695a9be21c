// Date-time identifiers and their one-second advance.
#include "shared/DateTimeID.h"

#include <QDateTime>

namespace DateTimeID {
namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
} // namespace

QString now() {
    return QDateTime::currentDateTime().toString(kFormat);
}

QString nextSecond(const QString& id) {
    const QDate date = QDate::fromString(id.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(id.mid(11), QStringLiteral("HH:mm:ss"));
    if (id.size() != 19 || id[10] != QLatin1Char(' ') || !date.isValid() || !time.isValid()) return now();
    const QString next = QDateTime(date, time, Qt::UTC).addSecs(1).toString(kFormat);
    return next.size() == 19 ? next : now();
}

QString makeUnique(const QString& id, const std::function<bool(const QString&)>& taken) {
    QString candidate = id;
    // The candidates only grow (after at most one restart from the present time) and each taken ID
    // is passed once, so this ends.
    while (taken(candidate))
        candidate = nextSecond(candidate);
    return candidate;
}

} // namespace DateTimeID
