// A recording stand-in for the shell and the document windows, and fixed encoding detectors.
#pragma once

#include "fileio/FileIdentity.h"
#include "fileio/OpenFile.h"

#include <QList>
#include <QStringList>

namespace tovtest {

// Installs itself as the opening's host for its lifetime; the host before it comes back afterwards.
class FakeOpenFileHost : public OpenFileHost {
public:
    FakeOpenFileHost() : previous_(&Installed<OpenFileHost>::get()) {
        Installed<OpenFileHost>::install(this);
    }
    ~FakeOpenFileHost() override { Installed<OpenFileHost>::install(previous_); }
    FakeOpenFileHost(const FakeOpenFileHost&) = delete;
    FakeOpenFileHost& operator=(const FakeOpenFileHost&) = delete;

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
    void setFc(std::shared_ptr<FileClass> record) override { fc = std::move(record); }
    void OpenFileEnd(OpenedText opened) override { shown.append(std::move(opened)); }

    QStringList openFiles; // files the windows show
    bool option = false;
    std::shared_ptr<FileClass> fc; // the latest record given by setFc
    QStringList asked, broughtToFront;
    int optionReads = 0;
    QList<OpenedText> shown;

private:
    OpenFileHost* const previous_;
};

// Detectors with fixed answers that count their calls; installed for their lifetime.
struct FixedDetector {
    qint64 bom = -1, ea = -1, guess = -1;
    int bomCalls = 0, eaCalls = 0, guessCalls = 0;
    std::function<void()> onFirstCall; // e.g. removes the file, as if it vanished meanwhile

    FixedDetector() {
        OpenFile::setDetector({[this](const QString&) { return answer(bomCalls, bom); },
                               [this](const QString&) { return answer(eaCalls, ea); },
                               [this](const QString&) { return answer(guessCalls, guess); }});
    }
    ~FixedDetector() { OpenFile::setDetector(OpenFile::defaultDetector()); }
    FixedDetector(const FixedDetector&) = delete;
    FixedDetector& operator=(const FixedDetector&) = delete;

    int calls() const { return bomCalls + eaCalls + guessCalls; }

private:
    qint64 answer(int& counter, qint64 value) {
        if (calls() == 0 && onFirstCall) onFirstCall();
        ++counter;
        return value;
    }
};

} // namespace tovtest
