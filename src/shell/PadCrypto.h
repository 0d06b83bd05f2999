#pragma once
// The encryption pad's cipher: the text sealed with a key derived from the
// typed passphrase (Argon2id with a random salt), authenticated encryption
// with a random nonce. The sealed form is ASCII: "TRVPAD1:" and the base64
// of salt, nonce and cipher text. The passphrase is used for the one call
// and kept nowhere.
#include <QString>
#include <cstddef>
#include <optional>

inline constexpr char kPadPrefix[] = "TRVPAD1:";

// The cost of the key derivation (Argon2id operations and memory in bytes).
// The sealed form does not record it: a text opens only under the cost it was
// sealed with.
struct PadKeyCost {
  unsigned long long operations = 0;
  std::size_t memory = 0;
  bool operator==(const PadKeyCost&) const = default;
};
// The library's interactive limits: the cost the program uses.
PadKeyCost InteractivePadKeyCost();
// The library's smallest limits (tests, where the real cost only adds seconds).
PadKeyCost MinimalPadKeyCost();
// The cost the pad derives its keys with; InteractivePadKeyCost() unless changed.
PadKeyCost& padKeyCost();

// True for a text of the sealed form (the prefix; the rest is checked on opening).
bool IsSealedPadText(const QString& text);
// The sealed form of text; nullopt when the cipher library cannot be used.
std::optional<QString> SealPadText(const QString& text, const QString& passphrase);
// The text of a sealed form; nullopt for a wrong passphrase, a changed or
// malformed sealed text.
std::optional<QString> OpenPadText(const QString& sealed, const QString& passphrase);
