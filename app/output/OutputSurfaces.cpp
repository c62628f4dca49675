#include "OutputSurfaces.h"

#include "RunState.h"

namespace qm::output {

OutputSurfaces::OutputSurfaces()
{
    preview_.setControlName(QStringLiteral("vsPrinter"));
    validation_.setControlName(QStringLiteral("vsValidation"));
    previous_ = options::setOptionSurfaces(this);
}

OutputSurfaces::~OutputSurfaces()
{
    if (ActivePrinter == &preview_ || ActivePrinter == &validation_) ActivePrinter = nullptr;
    options::setOptionSurfaces(previous_);
}

void OutputSurfaces::ActivatePreviewSurface() { ActivePrinter = &preview_; }

} // namespace qm::output
