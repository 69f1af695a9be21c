// The input method's composition in the text view: the text being composed, drawn in line where the
// caret stands until the input method commits it.
#pragma once

#include <QInputMethodEvent>
#include <QList>
#include <QString>

class TextLayoutCache;
class TextModel;

class TextViewComposition {
public:
    // What the composition asks of the view it is drawn in.
    class Host {
    public:
        virtual void repaint() = 0;
        // The composition's cursor moved on the screen: the input method's candidate window follows.
        virtual void compositionCursorMoved() = 0;

    protected:
        ~Host() = default;
    };

    TextViewComposition(const TextModel& model, TextLayoutCache& cache, Host& host)
        : model_(model), cache_(cache), host_(host) {}

    const QString& text() const { return text_; }
    // The composition's own cursor, in units from its start.
    int cursor() const { return cursor_; }
    // Draws a composition at a position of the text, in the input method's formats (underlined when
    // it gives none).
    void show(const QString& text, const QList<QInputMethodEvent::Attribute>& attributes, qsizetype at);
    // Stops drawing the composition.
    void clear();
    // Asks the input method to commit its composition; what it leaves uncommitted is dropped.
    void commit();
    // Where the composition stands in the text; -1 while there is none.
    qsizetype position() const;
    // While composing, tells the input method that the composition moved on the screen (scrolling,
    // zoom, wrapping, resizing), so its candidate window follows.
    void moved();

private:
    const TextModel& model_;
    TextLayoutCache& cache_;
    Host& host_;
    QString text_;
    int cursor_ = 0;
};
