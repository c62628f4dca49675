#pragma once

#include <QPrinterInfo>
#include <QString>

namespace qm::surface {

// The printer `device` names; the system default printer for "".
inline QPrinterInfo selectedPrinter(const QString &device) {
    return device.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(device);
}

} // namespace qm::surface
