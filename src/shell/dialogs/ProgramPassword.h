#pragma once
#include <QString>

// The program password of this user, kept in "User", "Passw" as a salted SHA-256 hash
// ("sha256$<salt>$<hash>", hex). One rule for setting and checking: blanks at both ends of what is
// typed are removed. An empty or missing value means there is no password.
class ProgramPassword {
public:
    static bool isSet();
    // True when `typed` (blanks at both ends removed) is the stored password.
    static bool check(const QString& typed);
    // Stores `typed` (blanks at both ends removed); an empty text removes the password.
    // Returns false when the password was removed, true when one was stored.
    static bool store(const QString& typed);
    // The stored form of a password with the given salt (hex text).
    static QString hashed(const QString& password, const QString& salt);
};
