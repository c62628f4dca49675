#include "RunState.h"

#include "OptionModel.h"

namespace qm::output {

surface::Surface *ActivePrinter = nullptr;
std::int32_t CancelRequested = 0;
bool PrintingInProgress = false;
std::string ExportFileName;
std::int32_t DocumentSection = SectionBody;
std::string CurrentComponentName;
std::string CurrentClassName;
std::string CurrentFileName;
std::int32_t CoverSheetPages = 0;

std::int32_t ReaderPageNumber(std::int32_t page)
{
    return options::Options.CountCoverSheetPages ? page : page - CoverSheetPages;
}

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
    CoverSheetPages = 0;
}

} // namespace qm::output
