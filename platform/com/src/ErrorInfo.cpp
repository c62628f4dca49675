#include "qm/com/Com.h"

#include <cstdio>

namespace qm::com {
namespace {

// One slot per thread, in this shared library, so that a component sets it and the program reads it.
thread_local std::optional<ExceptionInfo> threadErrorInfo;

} // namespace

void setErrorInfo(ExceptionInfo info) { threadErrorInfo = std::move(info); }

std::optional<ExceptionInfo> takeErrorInfo() { return std::exchange(threadErrorInfo, std::nullopt); }

HRESULT raise(std::int32_t number, std::string source, std::string description) {
    setErrorInfo({number, std::move(source), std::move(description)});
    return hresultFromErrorNumber(number);
}

HRESULT check(HRESULT hr, std::string_view what) {
    std::optional<ExceptionInfo> info = takeErrorInfo();
    if (succeeded(hr)) return hr;
    if (info) throw Failure(info->number, info->description, info->source);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    throw Failure(errorNumberFromHresult(hr), std::string(what) + " failed (" + code + ")");
}

} // namespace qm::com
