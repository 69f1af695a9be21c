// A label at the small system font size whose text gets a colon appended once, when it opens.
#pragma once

#include <QLabel>

class SmallLabel : public QLabel {
    Q_OBJECT
public:
    explicit SmallLabel(QWidget* parent = nullptr);
    explicit SmallLabel(const QString& text, QWidget* parent = nullptr);

    // The opening, once: the small size (font family kept), ":" appended to the text whatever
    // it is, then Open. Runs on the first show; the holder may call it earlier. Texts set later
    // get no colon.
    void Event_Open();

Q_SIGNALS:
    void Open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool mOpened = false;
};
