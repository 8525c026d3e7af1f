// Password hashing and card codes on libsodium.
#include "credentialcodec.h"

#include <sodium.h>

namespace {

QByteArray Utf8(const QString &text) { return text.toUtf8(); }

} // namespace

bool CCredentialCodec::Ready()
{
    // sodium_init returns 0 the first time, 1 when already started and -1 on failure, so each
    // method can call this again.
    return sodium_init() >= 0;
}

QString CCredentialCodec::HashPassword(const QString &password)
{
    if (!Ready())
        return QString();
    const QByteArray plain = Utf8(password);
    char hash[crypto_pwhash_STRBYTES] = {};
    // The library draws a new salt and writes it with the cost limits into the string. The same
    // password therefore hashes differently each time: compare through VerifyPassword, never by
    // equality.
    if (crypto_pwhash_str_alg(hash, plain.constData(), static_cast<unsigned long long>(plain.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return QString();
    return QString::fromLatin1(hash);
}

bool CCredentialCodec::VerifyPassword(const QString &stored, const QString &password)
{
    // A stored text without the Argon2id prefix is refused here and never compared as plain text.
    if (!Ready() || !IsPasswordHash(stored))
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray plain = Utf8(password);
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size())) == 0;
}

bool CCredentialCodec::IsPasswordHash(const QString &stored)
{
    // Looks at the prefix only; a damaged remainder shows up when verifying.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

void CCredentialCodec::VerifyNothing(const QString &password)
{
    // Hashed once, on the first call, and kept; later calls cost just the verification.
    static const QString dummy = HashPassword(QStringLiteral("\x01"));
    VerifyPassword(dummy, password);
}

QString CCredentialCodec::CardCode(const QByteArray &key, const QString &cardText)
{
    // Without a key there is no code, and callers get an empty string.
    if (!Ready() || key.isEmpty())
        return QString();
    const QByteArray text = Utf8(cardText);
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    // The init, update and final calls accept a key of any length, where the one-shot function
    // expects exactly 32 bytes. The same key must be used throughout, or stored codes no longer
    // match.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.constData()),
                                static_cast<size_t>(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(text.constData()),
                                  static_cast<unsigned long long>(text.size()));
    crypto_auth_hmacsha256_final(&state, mac);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(mac), sizeof mac).toHex());
}

QByteArray CCredentialCodec::NewKey()
{
    QByteArray key(32, '\0');
    if (Ready())
        randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    return key;
}
