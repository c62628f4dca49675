/*
 * Gathers Qt's writes in a string and passes them to the file once 64 KiB have collected; a
 * shorter tail stays in memory until the caller runs flushBuffer().
 */
#include "AtomicFileDevice.h"

namespace qm::surface {

namespace {
constexpr std::size_t BufferSize = 1 << 16;
}

AtomicFileDevice::~AtomicFileDevice() = default;

bool AtomicFileDevice::open(OpenMode mode) {
    // ReadWrite includes the ReadOnly bit, so it is refused too.
    if ((mode & ReadOnly) || file_.descriptor() < 0) return false;
    return QIODevice::open(mode | Unbuffered);
}

qint64 AtomicFileDevice::writeData(const char *data, qint64 size) {
    buffer_.append(data, static_cast<std::size_t>(size));
    if (buffer_.size() >= BufferSize && !flushBuffer()) {
        setErrorString(QString::fromStdString(file_.error()));
        return -1;
    }
    return size;
}

bool AtomicFileDevice::flushBuffer() {
    const bool written = file_.write(buffer_);
    buffer_.clear();
    return written;
}

} // namespace qm::surface
