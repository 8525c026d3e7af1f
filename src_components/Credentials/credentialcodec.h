// The stored forms of passwords and card codes. A password is kept as an
// Argon2id hash string that only verifies; a card code as a keyed
// HMAC-SHA-256, so that a swiped card is found by equality. Neither form
// gives the secret back.
#pragma once

#include <QByteArray>
#include <QString>

class CCredentialCodec {
public:
    static bool Ready();   // the crypto library started

    // Empty when hashing failed (out of memory).
    static QString HashPassword(const QString &password);
    static bool VerifyPassword(const QString &stored, const QString &password);
    static bool IsPasswordHash(const QString &stored);
    // Spends the time of one verification, so that an unknown name takes as
    // long to refuse as a wrong password.
    static void VerifyNothing(const QString &password);

    // 64 lower-case hexadecimal digits.
    static QString CardCode(const QByteArray &key, const QString &cardText);
    static QByteArray NewKey();   // 32 random bytes
};
