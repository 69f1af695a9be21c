// The Open Recent list's rules over alias records, with the Trash alert of a chosen entry.
#include "app/OpenRecentList.h"

#include "fileio/FileIdentity.h"
#include "shared/Alerts.h"
#include "shared/FileUtilities.h"
#include "shared/Localization.h"
#include "text/Installed.h"

#include <QFileInfo>

namespace OpenRecent {
namespace {

// The file an entry names, or empty when it is gone.
QString resolved(const AliasString& alias) {
    const QString path = forAliasConvert::toFolderitem(alias);
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

// Removes, newest first, the entries that are gone, in the Trash, or (when given) the same file.
void prune(QList<AliasString>& list, const QString& sameAs) {
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QString path = resolved(list.at(i));
        if (path.isEmpty() || Other::IsInTrash(path) ||
            (!sameAs.isEmpty() && FileIdentity::sameFile(path, sameAs)))
            list.removeAt(i);
    }
}

} // namespace

void showTrashAlert(const QString& name) {
    // The application's own: the sink installed now shows it.
    Other::AlertSink& sink = Installed<Other::AlertSink>::get();
    if (Localization::isJapanese())
        Other::ShowAlertModalOK(
            sink, QStringLiteral("書類  “") + name + QStringLiteral("” はゴミ箱にあるので開けません。"),
            QStringLiteral("ゴミ箱から出してください。"));
    else
        Other::ShowAlertModalOK(
            sink, QStringLiteral("There are the document “") + name + QStringLiteral("” in Trash."),
            QStringLiteral("Move to the outside of Trash."));
}

void pruneList(QList<AliasString>& list) {
    prune(list, QString());
}

bool addFile(const QString& path, QList<AliasString>& list) {
    const AliasString alias = forAliasConvert::toAliasString(path);
    prune(list, alias.isEmpty() ? QString() : path);
    if (alias.isEmpty()) return false;
    list.append(alias);
    return true;
}

void clearList(QList<AliasString>& list) {
    list.clear();
}

QList<RecentEntry> menuEntries(const QList<AliasString>& list) {
    QList<RecentEntry> entries;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QString path = resolved(list.at(i));
        // An entry without a file would act as "Clear Menu".
        if (path.isEmpty()) continue;
        entries.append({path, QFileInfo(path).fileName()});
    }
    return entries;
}

Choice chooseEntry(const QString& path, bool commandHeld) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return Choice::Nothing;
    if (commandHeld) return Choice::Reveal;
    if (Other::IsInTrash(path)) {
        showTrashAlert(QFileInfo(path).fileName());
        return Choice::InTrash;
    }
    return Choice::Open;
}

} // namespace OpenRecent
