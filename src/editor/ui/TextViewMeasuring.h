// Idle measuring of the text view's rows: the lines not laid out yet, measured in slices between
// other work, giving way to typing.
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

class TextLayoutCache;

class TextViewMeasuring : public QObject {
public:
    // What measuring tells the view it measures for.
    class Host {
    public:
        // The text's rows or its widest line changed: the scroll bars follow.
        virtual void extentMeasured() = 0;

    protected:
        ~Host() = default;
    };

    TextViewMeasuring(TextLayoutCache& cache, Host& host) : cache_(cache), host_(host) {}

    // True while there are rows left to measure.
    bool isActive() const { return timer_.isActive(); }
    // How long measuring gives way after a key or an input method's text; from the next key on.
    void setPauseMs(int ms) { pauseMs_ = ms; }
    // Measures from where the cache stopped; while paused for keys, once they pause.
    void start();
    // A key or an input method's text: the next slice comes once the keys pause.
    void pause();
    // After an edit: a line split only as far as it is shown (a long line) is measured to its end
    // once the keys pause, even when the edit had measuring start again at once.
    void finishAfterKeys();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    TextLayoutCache& cache_;
    Host& host_;
    QBasicTimer timer_;
    // Idle measuring gives way to typing: a key or an input method's text puts the next slice
    // kPauseMs later, so no slice runs between a key and its repaint while keys come.
    static constexpr int kPauseMs = 500;
    int pauseMs_ = kPauseMs;
    bool paused_ = false;
    bool waits_ = false; // the slices come a millisecond apart while the threads count
    // While a command holds the program, measuring looks again this often instead of taking slices.
    static constexpr int kHeldMs = 20;
    bool heldByWork_ = false;
    QElapsedTimer shown_; // since the scroll bars last took the measured rows
    static constexpr qint64 kShownMs = 100;
};
