#pragma once
// A write-only QIODevice over an AtomicFile, for Qt writers that stream to a device (the PDF
// writer): its bytes reach the temporary in large pieces, and the first write failure stays
// with the file, so that commit() refuses what was cut short.

#include <qm/AtomicFile.h>

#include <QIODevice>

#include <string>

namespace qm::surface {

class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(AtomicFile &file) : file_(file) {}
    ~AtomicFileDevice() override;

    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Writes what is buffered; false after any failure so far.
    bool flushBuffer();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    AtomicFile &file_;
    std::string buffer_;
};

} // namespace qm::surface
