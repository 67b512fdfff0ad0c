/*
 * Holds the one process-wide sink and passes messages to it. The sink is read and replaced under
 * the mutex, and callers get their own shared_ptr, so a replaced sink stays alive until a call
 * already using it returns.
 */
#include "framework/log/VorelleFrameworkLog.h"

#include <atomic>
#include <mutex>

#include "framework/log/VorelleFrameworkException.h"
#include "platform/core/Log.h"

namespace Vorelle {
namespace {

// The sink may be replaced while another thread posts (a full event queue warns from the poster).
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<ILogHelper>& Sink() {
    static std::shared_ptr<ILogHelper> s_LogHelper;
    return s_LogHelper;
}

}  // namespace

void VorelleFrameworkLog::SetLogHelper(std::shared_ptr<ILogHelper> logHelper) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(logHelper);
}

std::shared_ptr<ILogHelper> VorelleFrameworkLog::GetLogHelper() {
    std::lock_guard lock(SinkMutex());
    return Sink();
}

void VorelleFrameworkLog::Write(VorelleFrameworkLogLevel level, FormatText message) {
    auto sink = GetLogHelper();
    if (!sink) return;
    // Checked after the sink, so a null message raises only when a sink is installed.
    if (message.isNull()) throw VorelleFrameworkException("Log message is null.");
    // The mutex is already released here, so a sink may itself log without deadlock.
    sink->Log(level, std::string(message.view()));
}

void DefaultLogHelper::Log(VorelleFrameworkLogLevel level, const std::string& message) {
    switch (level) {
        case VorelleFrameworkLogLevel::Info: engine::Log::Info(message); return;
        case VorelleFrameworkLogLevel::Warning: engine::Log::Warning(message); return;
        case VorelleFrameworkLogLevel::Error: engine::Log::Error(message); return;
    }
    // Reached only by level values outside the enumeration.
    throw VorelleFrameworkException(message);
}

}  // namespace Vorelle
