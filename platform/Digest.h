#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// The SHA-256 of the bytes, as 64 lower-case hex digits. Throws Failure when it cannot be computed.
QString sha256Hex(const QByteArray& bytes);

} // namespace platform
