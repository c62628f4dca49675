#pragma once
// How a surface reports a failed export or print: `ErrorCode` and `ErrorDescription` are set,
// then the Error event runs.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <QString>

#include <functional>
#include <utility>

namespace qm::surface {

// `ErrorCode` values that the surface reports through its Error event.
enum SurfaceError : int {
    NoSurfaceError = 0,
    ExportWriteFailed = 1, // the export file could not be written
    NoPrinterAvailable = 2,
    PrintFailed = 3, // the printer could not be opened or there was nothing to print
};

class ErrorReporting {
public:
    // Runs when an export or print fails, with ErrorCode and ErrorDescription set.
    void setErrorHandler(std::function<void()> handler) { onError_ = std::move(handler); }
    int ErrorCode() const { return errorCode_; }
    void setErrorCode(int code) { errorCode_ = code; }
    QString ErrorDescription() const { return errorDescription_; }
    void reportError(int code, const QString &description);

private:
    std::function<void()> onError_;
    int errorCode_ = NoSurfaceError;
    QString errorDescription_;
};

} // namespace qm::surface
