/*
 * Hashes, compares and classifies card passwords; the empty value is settled first, a hash goes to
 * the codec's verification, and anything else is compared as plain text.
 */
#include "cardpassword.h"

#include "credentialcodec.h"

QString CCardPassword::Stored(const QString &typed)
{
    return typed.isEmpty() ? QString() : CCredentialCodec::HashPassword(typed);
}

bool CCardPassword::Matches(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (CCredentialCodec::IsPasswordHash(stored))
        return CCredentialCodec::VerifyPassword(stored, typed);
    return stored == typed;
}

bool CCardPassword::IsClearText(const QString &stored)
{
    return !stored.isEmpty() && !CCredentialCodec::IsPasswordHash(stored);
}
