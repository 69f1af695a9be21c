// A recording stand-in for the shell and the document windows, and fixed encoding detectors.
#pragma once

#include "fileio/FileIdentity.h"
#include "fileio/OpenFile.h"
#include "shared/Alerts.h"
#include "text/Installed.h"
#include "text/LongWork.h"

#include <QList>
#include <QStringList>

namespace tovtest {

// Opens files as their host, with the detectors and the encoding for opening it holds.
class FakeOpenFileHost : public OpenFileHost {
public:
    FakeOpenFileHost() = default;
    FakeOpenFileHost(const FakeOpenFileHost&) = delete;
    FakeOpenFileHost& operator=(const FakeOpenFileHost&) = delete;

    // OpenFileStart with this host; the record it returns is kept in `fc`.
    void open(const QString& file) { fc = OpenFile::OpenFileStart(file, opening()); }
    OpenFile::Opening opening() { return {*this, detector, chosenEncoding}; }

    bool IsOpendThisFile(const QString& file) override {
        asked.append(file);
        for (const QString& open : openFiles)
            if (FileIdentity::sameFile(open, file)) {
                broughtToFront.append(open);
                return true;
            }
        return false;
    }
    bool isOptionKeyDown() override {
        ++optionReads;
        return option;
    }
    void OpenFileEnd(OpenedText opened) override { shown.append(std::move(opened)); }
    // The host installed at the moment: a test's shown one while it lives.
    LongWork::Host& longWorkHost() override { return Installed<LongWork::Host>::get(); }
    // The sink installed at each call, as the application answers.
    Other::AlertSink& alertSink() override { return Installed<Other::AlertSink>::get(); }

    QStringList openFiles; // files the windows show
    bool option = false;
    std::shared_ptr<FileClass> fc; // the record the latest opening returned
    QStringList asked, broughtToFront;
    int optionReads = 0;
    QList<OpenedText> shown;
    OpenFile::Detector detector = OpenFile::defaultDetector(); // the guess scripts run blocking
    EncodingID chosenEncoding = EncodingID::Auto;
};

// Detectors with fixed answers that count their calls, given to the host's openings for their
// lifetime.
struct FixedDetector {
    EncodingID bom = EncodingID::NotDetermined, ea = EncodingID::NotDetermined,
               guess = EncodingID::NotDetermined;
    int bomCalls = 0, eaCalls = 0, guessCalls = 0;
    std::function<void()> onFirstCall; // e.g. removes the file, as if it vanished meanwhile

    explicit FixedDetector(FakeOpenFileHost& host) : host_(host) {
        host.detector = {[this](const QString&) { return answer(bomCalls, bom); },
                         [this](const QString&) { return answer(eaCalls, ea); },
                         [this](const QString&) { return answer(guessCalls, guess); }};
    }
    ~FixedDetector() { host_.detector = OpenFile::defaultDetector(); }
    FixedDetector(const FixedDetector&) = delete;
    FixedDetector& operator=(const FixedDetector&) = delete;

    int calls() const { return bomCalls + eaCalls + guessCalls; }

private:
    FakeOpenFileHost& host_;
    EncodingID answer(int& counter, EncodingID value) {
        if (calls() == 0 && onFirstCall) onFirstCall();
        ++counter;
        return value;
    }
};

} // namespace tovtest
