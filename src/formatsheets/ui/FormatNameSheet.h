// The sheet that names a formatting set, attached to the formatting panel. By its mode it saves the
// current set's stored rows under a new name (0), renames the current set (1) or makes a new empty
// set (2); each Save changes Formatting::ALL, the panel's pop-up and Formatting.xml together.
#pragma once

#include "formatting/Formatting.h"
#include "shared/ui/NamingSheet.h"

#include <QPointer>

class FormatPanel;
class FormatPanelServices;

class FormatNameSheet : public NamingSheet {
    Q_OBJECT
public:
    // `mode` is a SetNames::Mode. A failed write of Formatting.xml is shown through the
    // alertSink() of `services` (those the sheet is opened through).
    FormatNameSheet(FormatPanel* panel, int mode, FormatPanelServices& services);

    int mode() const { return mode_; }

    QLineEdit* const TextFieldSetName = nameField;
    QStringList& arrSetNames = takenNames;

protected:
    QString proposeName() override;
    void saveName(const QString& name) override;
    void done(int result) override;

private:
    void appendSet(const QString& name, const QList<Formatting::RowClass>& rows);
    void renameSet(int index, const QString& name);

    QPointer<FormatPanel> panel_;
    const int mode_;
    FormatPanelServices& services_;
};
