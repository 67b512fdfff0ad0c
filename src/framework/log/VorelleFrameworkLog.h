#pragma once
// The framework's log facade. It formats and writes nothing until a sink is installed; boot
// installs DefaultLogHelper, which writes to the engine log. A later SetLogHelper replaces the sink.
//
// Overloads per level: a message text; a format with one or more arguments; a format with an
// argument list. Formatting goes through Utility::String::Format, so a null format raises
// VorelleFrameworkException "Format is invalid." (only when a sink is installed).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/util/Utility.h"

namespace Vorelle {

enum class VorelleFrameworkLogLevel : uint8_t { Info = 0, Warning = 1, Error = 2 };

class ILogHelper {
public:
    virtual ~ILogHelper() = default;
    virtual void Log(VorelleFrameworkLogLevel level, const std::string& message) = 0;
};

class VorelleFrameworkLog {
public:
    static void SetLogHelper(std::shared_ptr<ILogHelper> logHelper);
    static std::shared_ptr<ILogHelper> GetLogHelper();

    static void Info(FormatText message) { Write(VorelleFrameworkLogLevel::Info, message); }
    template <class A0, class... A>
    static void Info(FormatText format, const A0& arg0, const A&... args) {
        WriteFormat(VorelleFrameworkLogLevel::Info, format, arg0, args...);
    }
    static void Info(FormatText format, const std::vector<FormatArg>& args) {
        WriteFormat(VorelleFrameworkLogLevel::Info, format, args);
    }

    static void Warning(FormatText message) { Write(VorelleFrameworkLogLevel::Warning, message); }
    template <class A0, class... A>
    static void Warning(FormatText format, const A0& arg0, const A&... args) {
        WriteFormat(VorelleFrameworkLogLevel::Warning, format, arg0, args...);
    }
    static void Warning(FormatText format, const std::vector<FormatArg>& args) {
        WriteFormat(VorelleFrameworkLogLevel::Warning, format, args);
    }

    static void Error(FormatText message) { Write(VorelleFrameworkLogLevel::Error, message); }
    template <class A0, class... A>
    static void Error(FormatText format, const A0& arg0, const A&... args) {
        WriteFormat(VorelleFrameworkLogLevel::Error, format, arg0, args...);
    }
    static void Error(FormatText format, const std::vector<FormatArg>& args) {
        WriteFormat(VorelleFrameworkLogLevel::Error, format, args);
    }

    // Any level, including ones outside the enumeration (the default sink rejects those).
    static void Write(VorelleFrameworkLogLevel level, FormatText message);

private:
    template <class... A>
    static void WriteFormat(VorelleFrameworkLogLevel level, FormatText format, const A&... args) {
        auto sink = GetLogHelper();
        if (!sink) return;  // no sink: not even the formatting runs
        sink->Log(level, Utility::String::Format(format, args...));
    }
};

// Writes to the engine log: Info as an information line, Warning as a warning, Error as an error.
// Any other level raises VorelleFrameworkException with the message as its text.
class DefaultLogHelper : public ILogHelper {
public:
    void Log(VorelleFrameworkLogLevel level, const std::string& message) override;
};

// The application's short form of the facade; forwards unchanged.
class Log {
public:
    template <class... A>
    static void Info(FormatText format, const A&... args) { VorelleFrameworkLog::Info(format, args...); }
    template <class... A>
    static void Warning(FormatText format, const A&... args) { VorelleFrameworkLog::Warning(format, args...); }
    template <class... A>
    static void Error(FormatText format, const A&... args) { VorelleFrameworkLog::Error(format, args...); }
};

}  // namespace Vorelle
