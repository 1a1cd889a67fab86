#pragma once
#include <QString>
#include <stdexcept>

namespace platform {

// A failure the user is told about: the text is shown as it stands in a message box.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& userMessage)
        : std::runtime_error(userMessage.toStdString()), m_message(userMessage) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform
