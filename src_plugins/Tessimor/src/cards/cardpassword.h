// A card's swipe password as stored: an Argon2id hash, or empty for a card
// without one. Rows from before hashing (and copies from branches) may still
// hold the password in clear; such a value is compared as text and replaced
// by its hash by the operation that matched it.
#pragma once

#include <QString>

class CCardPassword {
public:
    // The stored form of a typed password; empty stays empty.
    static QString Stored(const QString &typed);
    // An empty stored value takes only an empty edit.
    static bool Matches(const QString &stored, const QString &typed);
    // A password kept in clear, to be rewritten hashed once it matched.
    static bool IsClearText(const QString &stored);
};
