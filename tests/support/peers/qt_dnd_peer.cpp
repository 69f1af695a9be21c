// Another program for the drag-and-drop tests: a plain Qt Widgets window, as any Qt program's.
//
//   qt_dnd_peer source FILE  a drag of FILE's text (QMimeData::setText) starts when the window is
//                            dragged from
//   qt_dnd_peer target FILE  a drop's text is written to FILE
//   qt_dnd_peer target FILE field
//                            the same onto a plain text field (QPlainTextEdit), which reads the
//                            drag's text at each position of a drag over it, as Qt's text widgets do
//
// It prints one line for each thing a test waits for: "window ID" once the X server shows its
// window, "over N" for the N-th position of a drag over it (the field adds "taken" when it read a
// text there, else "refused"), "left" when a drag left it, "dropped ACTION BYTES" once a drop's
// text was written, "formats A,B,…" with the forms a drag offered it, and "finished ACCEPTED" when
// the target of its own drag said it is done (XdndFinished).
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Prints what the target of the peer's drag said at its end.
class FinishedWatch : public QAbstractNativeEventFilter {
public:
    explicit FinishedWatch(xcb_connection_t* c) {
        const char name[] = "XdndFinished";
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        finished_ = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->type == finished_) say("finished " + QByteArray::number(client->data.data32[1] & 1));
        return false;
    }

private:
    xcb_atom_t finished_;
};

// Says "window ID" once the X server shows the window, not when Qt is asked to show it: a press or
// a drag's position sent to it before then reaches the window below, and a busy machine can leave
// that gap long enough for a test's pointer to fall into it.
void announceWhenExposed(QWidget* widget) {
    auto* poll = new QTimer(widget);
    QObject::connect(poll, &QTimer::timeout, widget, [widget, poll] {
        const QWindow* window = widget->windowHandle();
        if (!window || !window->isExposed()) return;
        poll->stop();
        say("window " + QByteArray::number(widget->winId()));
    });
    poll->start(5);
}

// Writes a drop's text to `file`; false when it could not.
bool writeDropped(const QString& file, QDropEvent* e) {
    const QByteArray bytes = e->mimeData()->text().toUtf8();
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return false;
    out.close();
    say(QByteArray("dropped ") + (e->dropAction() == Qt::MoveAction ? "move " : "copy ") +
        QByteArray::number(bytes.size()));
    return true;
}

// A text field as any Qt program's: QPlainTextEdit asks for the drag's text at each position, to
// see whether there is any to take.
class Field : public QPlainTextEdit {
public:
    explicit Field(QString file) : file_(std::move(file)) { resize(300, 200); }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        say("formats " + e->mimeData()->formats().join(u',').toUtf8());
        QPlainTextEdit::dragEnterEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        QPlainTextEdit::dragMoveEvent(e);
        // Whether it took the text it read.
        say("over " + QByteArray::number(++positions_) + (e->isAccepted() ? " taken" : " refused"));
    }
    void dragLeaveEvent(QDragLeaveEvent* e) override {
        QPlainTextEdit::dragLeaveEvent(e);
        say("left");
    }
    void dropEvent(QDropEvent* e) override {
        if (writeDropped(file_, e)) e->acceptProposedAction();
    }

private:
    const QString file_;
    int positions_ = 0;
};

class Peer : public QWidget {
public:
    Peer(bool source, QString file) : source_(source), file_(std::move(file)) {
        setAcceptDrops(!source);
        resize(300, 200);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { pressedAt_ = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!source_ || !(e->buttons() & Qt::LeftButton) ||
            (e->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        QFile in(file_);
        if (!in.open(QIODevice::ReadOnly)) return;
        const QByteArray bytes = in.readAll();
        auto* data = new QMimeData;
        data->setText(QString::fromUtf8(bytes));
        // On the heap, as Qt wants it: the target asks for the text after exec() has returned.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        say("formats " + e->mimeData()->formats().join(u',').toUtf8());
        if (e->mimeData()->hasText()) e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (!e->mimeData()->hasText()) return;
        e->acceptProposedAction();
        say("over " + QByteArray::number(++positions_));
    }
    void dropEvent(QDropEvent* e) override {
        if (writeDropped(file_, e)) e->acceptProposedAction();
    }

private:
    const bool source_;
    const QString file_;
    QPoint pressedAt_;
    int positions_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3 ||
        (arguments[1] != QLatin1String("source") && arguments[1] != QLatin1String("target"))) {
        std::fputs("usage: qt_dnd_peer source|target FILE [field]\n", stderr);
        return 2;
    }
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return 2;
    FinishedWatch watch(x11->connection());
    app.installNativeEventFilter(&watch);
    if (arguments.value(3) == QLatin1String("field")) {
        Field field(arguments[2]);
        field.move(700, 100);
        field.show();
        announceWhenExposed(&field);
        return app.exec();
    }
    Peer peer(arguments[1] == QLatin1String("source"), arguments[2]);
    peer.move(700, 100);
    peer.show();
    announceWhenExposed(&peer);
    return app.exec();
}
