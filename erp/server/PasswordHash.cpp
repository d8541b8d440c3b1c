#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <array>

namespace talix::erp {

namespace {

constexpr int kBlockSize = 64;   // SHA-256 block size for HMAC
constexpr int kSaltBytes = 16;
constexpr int kMaxIterations = 10'000'000;

// HMAC-SHA256 with the key pads prepared once: PBKDF2 calls it thousands of times with
// the same key, and QMessageAuthenticationCode would re-derive them every call. Works on
// fixed buffers so that an iteration allocates nothing.
class HmacSha256 {
public:
    using Digest = std::array<char, 32>;

    explicit HmacSha256(QByteArray key)
    {
        if (key.size() > kBlockSize)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        m_inner.fill(0x36);
        m_outer.fill(0x5c);
        for (qsizetype i = 0; i < key.size(); ++i) {
            m_inner[size_t(i)] = char(m_inner[size_t(i)] ^ key[i]);
            m_outer[size_t(i)] = char(m_outer[size_t(i)] ^ key[i]);
        }
    }

    void mac(QByteArrayView message, Digest& out)
    {
        m_hash.reset();
        m_hash.addData(QByteArrayView(m_inner.data(), kBlockSize));
        m_hash.addData(message);
        const QByteArrayView inner = m_hash.resultView();
        std::copy(inner.begin(), inner.end(), out.begin());
        m_hash.reset();
        m_hash.addData(QByteArrayView(m_outer.data(), kBlockSize));
        m_hash.addData(QByteArrayView(out.data(), qsizetype(out.size())));
        const QByteArrayView result = m_hash.resultView();
        std::copy(result.begin(), result.end(), out.begin());
    }

private:
    std::array<char, kBlockSize> m_inner{};
    std::array<char, kBlockSize> m_outer{};
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// PBKDF2 (RFC 8018) with one output block: 32 bytes are all we keep.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations)
{
    HmacSha256 hmac(password);
    HmacSha256::Digest u{};
    HmacSha256::Digest t{};
    hmac.mac(salt + QByteArray("\x00\x00\x00\x01", 4), u);
    t = u;
    for (int i = 1; i < iterations; ++i) {
        hmac.mac(QByteArrayView(u.data(), qsizetype(u.size())), u);
        for (size_t j = 0; j < t.size(); ++j)
            t[j] = char(t[j] ^ u[j]);
    }
    return QByteArray(t.data(), qsizetype(t.size()));
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString hashPassword(const QString& password, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool verifyPassword(const QString& password, const QString& encoded)
{
    const QStringList parts = encoded.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256")
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != 32)
        return false;
    return constantTimeEqual(pbkdf2Sha256(password.toUtf8(), salt, iterations), expected);
}

QString randomPassword(int length, QStringView alphabet)
{
    QString out;
    out.reserve(length);
    auto* rng = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out.append(alphabet.at(rng->bounded(int(alphabet.size()))));
    return out;
}

} // namespace talix::erp
