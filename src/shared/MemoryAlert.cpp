// The alert of a command whose result is too large for the memory available, and its boundary.
#include "shared/MemoryAlert.h"

#include "shared/Alerts.h"
#include "shared/Localized.h"
#include "text/MemoryBound.h"

#include <QLocale>
#include <QPointer>

#include <new>

namespace Other {

void ShowAlertResultTooLarge(AlertSink& sink, const QString& name, QObject* parent) {
    const QString available =
        QLocale::c().formattedDataSize(MemoryBound::availableMemory(), 1, QLocale::DataSizeIecFormat);
    ShowAlertModalOK(sink, Localized::kAlertResultTooLarge().arg(name),
                     Localized::kAlertResultTooLargeInfo().arg(available), parent);
}

bool runWithinMemory(AlertSink& sink, const QString& name, QObject* parent,
                     const std::function<void()>& command) {
    const QPointer<QObject> window(parent);
    for (bool again = true;; again = false) {
        try {
            const MemoryBound::Scope bound;
            command();
            return true;
        } catch (const MemoryBound::TooLarge&) {
            break; // the bound let the caches go before it refused
        } catch (const std::bad_alloc&) {
            // An allocation failed where the bound let the command go on. The command left
            // everything as it was: once the caches have given their room, it runs once more.
            if (!again || MemoryBound::releaseCaches() == 0) break;
        }
    }
    // Shown only here, out of the command and its long work, with its memory given back.
    ShowAlertResultTooLarge(sink, name, window.data());
    return false;
}

} // namespace Other
