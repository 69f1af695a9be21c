// Open requests: a batch of files (the command line, a second launch) filtered, sorted, checked
// and opened one by one, and the single entry of every request, which opens a file or shows the
// open panel.
#include "app/OpenRecentList.h"
#include "app/ui/App.h"
#include "app/ui/AppInternal.h"
#include "document/ui/Window1.h"
#include "fileio/OpenFile.h"
#include "fileio/ui/OpenPanel.h"
#include "shared/EncodingID.h"
#include "shared/FileClass.h"
#include "shared/FileUtilities.h"
#include "shared/forAliasConvert.h"
#include "shared/forPlefs.h"
#include "text/SortArray.h"

#include <QFileInfo>

namespace App {

QPointer<OpenPanel::myNSOpenPanel> myOpenPanel;

namespace {

// The batch being processed; empty between batches.
QStringList DropItems;

// Drops, with one alert each and from the last in file-manager order down, the items in the Trash
// and the unreadable ones (an undecodable name among them); then opens the rest in order. True when a window
// shows one of them.
bool OpenDroped() {
    for (qsizetype i = DropItems.size() - 1; i >= 0; --i) {
        const QString item = DropItems.at(i);
        if (Other::IsInTrash(item)) {
            OpenRecent::showTrashAlert(QFileInfo(item).fileName());
            DropItems.removeAt(i);
        } else if (!QFileInfo(item).isReadable()) {
            OpenFile::ShowAlertNotReadable(alertSink(), item);
            DropItems.removeAt(i);
        }
    }
    if (DropItems.isEmpty()) return false;
    const QStringList batch = DropItems;
    bool shown = false;
    for (const QString& item : batch) {
        FileOpenBegin(item);
        // Shown now, or already shown and brought to the front; else the opening refused it.
        if (windowShowing(item)) shown = true;
    }
    DropItems.clear();
    return shown;
}

} // namespace

bool Event_OpenDocument(const QStringList& files) {
    DropItems.clear();
    for (const QString& file : files) {
        if (file.isEmpty()) continue;
        const QFileInfo info(file);
        // A name that is not valid UTF-8 reads as a path that names no file: it stays in the batch
        // so that the not-readable alert names it, as it does when a look-alike stands beside it.
        if (info.exists() ? !info.isDir() : OpenFile::mayNameAnUndecodableFile(info.absoluteFilePath()))
            DropItems.append(info.absoluteFilePath());
    }
    if (DropItems.isEmpty()) return false;
    SortArray::AscendingFolderItems(DropItems);
    return OpenDroped();
}

void resetOpenRequestsForTesting() {
    DropItems.clear();
    delete myOpenPanel.data();
}

void FileOpenBegin(const QString& file) {
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        OpenFile::OpenFileStart(file,
                                openingWith(EncodingSetting::encodingFromStored(forPlefs::pOpenEncodingID)));
        return;
    }
    QString start;
    if (w && w->fc) start = w->fc->File();
    if (start.isEmpty()) start = forAliasConvert::toFolderitem(forPlefs::pRecentUseFileAlias);
    const QString folder = start.isEmpty() ? QString() : QFileInfo(start).absolutePath();
    myOpenPanel = new OpenPanel::myNSOpenPanel(
        folder, openingWith(EncodingSetting::encodingFromStored(forPlefs::pOpenEncodingID)));
}

} // namespace App
