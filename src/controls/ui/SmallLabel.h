// A label at the small system font size whose text gets a colon appended once, when it opens.
#pragma once

#include "controls/ui/OpensOnce.h"

#include <QLabel>

class SmallLabel : public OpensOnce<QLabel> {
    Q_OBJECT
public:
    explicit SmallLabel(QWidget* parent = nullptr);
    explicit SmallLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void Open();

protected:
    // The opening: the small size (font family kept), ":" appended to the text whatever it is, then
    // Open. Texts set later get no colon.
    void opening() override;

};
