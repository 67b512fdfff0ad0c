#pragma once
// The error type raised by framework code. Carries a message and, when it wraps another failure,
// that failure as its inner error.
#include <exception>
#include <stdexcept>
#include <string>

namespace Vorelle {

class VorelleFrameworkException : public std::runtime_error {
public:
    VorelleFrameworkException();
    explicit VorelleFrameworkException(const std::string& message);
    VorelleFrameworkException(const std::string& message, std::exception_ptr innerException);

    const std::exception_ptr& InnerException() const { return m_inner; }
    // Text of the inner error ("" when there is none or it is not a std::exception).
    std::string InnerMessage() const;

private:
    std::exception_ptr m_inner;
};

}  // namespace Vorelle
