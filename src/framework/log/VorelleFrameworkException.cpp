/*
 * Builds the framework's error from a stock text, a message, or a message plus a captured failure
 * whose text can be read back later.
 */
#include "framework/log/VorelleFrameworkException.h"

namespace Vorelle {

VorelleFrameworkException::VorelleFrameworkException()
    : std::runtime_error("Exception of type 'Vorelle.VorelleFrameworkException' was thrown.") {}

VorelleFrameworkException::VorelleFrameworkException(const std::string& message) : std::runtime_error(message) {}

VorelleFrameworkException::VorelleFrameworkException(const std::string& message, std::exception_ptr innerException)
    : std::runtime_error(message), m_inner(std::move(innerException)) {}

std::string VorelleFrameworkException::InnerMessage() const {
    if (!m_inner) return {};
    // An exception_ptr gives no direct access to its object, so it is rethrown here and caught at
    // once.
    try {
        std::rethrow_exception(m_inner);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

}  // namespace Vorelle
