#pragma once
#include <QString>

// The program password of this user, kept in "User", "Passw" as a key derived with PBKDF2-HMAC-SHA256
// ("pbkdf2-sha256$<iterations>$<salt>$<key>", salt and key in hex), slow to guess from a copied
// settings file. A password stored the older way (one round of salted SHA-256, "sha256$<salt>$<hash>")
// is still accepted, once: a right password then replaces it by the derived key. One rule for setting
// and checking: blanks at both ends of what is typed are removed. An empty or missing value means there
// is no password.
class ProgramPassword {
public:
    static constexpr int kIterations = 120000;

    static bool isSet();
    // True when `typed` (blanks at both ends removed) is the stored password.
    static bool check(const QString& typed);
    // Stores `typed` (blanks at both ends removed); an empty text removes the password.
    // Returns false when the password was removed, true when one was stored.
    static bool store(const QString& typed);
    // The stored form of a password with the given salt (hex text) and iteration count.
    static QString derived(const QString& password, const QString& salt, int iterations = kIterations);
    // The older stored form: one round of SHA-256 over the salt and the password.
    static QString oldHashed(const QString& password, const QString& salt);
};
