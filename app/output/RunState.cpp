#include "RunState.h"

namespace qm::output {

surface::Surface *ActivePrinter = nullptr;
std::int32_t CancelRequested = 0;
bool PrintingInProgress = false;
std::string ExportFileName;
std::int32_t DocumentSection = SectionBody;
std::string CurrentComponentName;
std::string CurrentClassName;
std::string CurrentFileName;

void resetRunState()
{
    ActivePrinter = nullptr;
    CancelRequested = 0;
    PrintingInProgress = false;
    ExportFileName.clear();
    DocumentSection = SectionBody;
    CurrentComponentName.clear();
    CurrentClassName.clear();
    CurrentFileName.clear();
}

} // namespace qm::output
