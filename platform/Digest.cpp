#include "Digest.h"
#include "Failure.h"
#include <openssl/evp.h>

namespace platform {

// OpenSSL's, several times faster than Qt's own on the reader files an intake takes in.
QString sha256Hex(const QByteArray& bytes)
{
    // Fetched once: OpenSSL's one-call SHA256() looks the algorithm up again on every call, which cost more
    // than hashing a reader file.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!sha256 || EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, sha256, nullptr) != 1)
        throw Failure(QStringLiteral("SHA-256 を計算できません"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

} // namespace platform
