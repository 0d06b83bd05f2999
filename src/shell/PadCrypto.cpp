/*
 * Seals text under a passphrase into a prefixed base64 string and opens it again. Both directions
 * get their key from deriveKey, which reads the shared padKeyCost() at that moment, so a cost
 * changed between sealing and opening gives another key and the text does not open. The decoded
 * bytes are salt, nonce, then the cipher text with its authentication tag; salt and nonce stay
 * readable because opening needs them first.
 */
#include "shell/PadCrypto.h"

#include <sodium.h>

#include <QByteArray>

namespace {
bool ready() {
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure. The result is kept: a failure is not tried again.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

// The key of a passphrase and salt; false when the derivation failed (out of memory).
bool deriveKey(const QString& passphrase, const unsigned char* salt, unsigned char* key) {
  QByteArray pass = passphrase.toUtf8();
  const PadKeyCost cost = padKeyCost();
  const int rc = crypto_pwhash(key, crypto_secretbox_KEYBYTES, pass.constData(), size_t(pass.size()), salt,
                               cost.operations, cost.memory, crypto_pwhash_ALG_ARGON2ID13);
  // Wipes the UTF-8 copy made here; the caller's QString is not touched.
  sodium_memzero(pass.data(), size_t(pass.size()));
  return rc == 0;
}
}  // namespace

PadKeyCost InteractivePadKeyCost() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PadKeyCost MinimalPadKeyCost() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

PadKeyCost& padKeyCost() {
  static PadKeyCost cost = InteractivePadKeyCost();
  return cost;
}

bool IsSealedPadText(const QString& text) { return text.startsWith(QLatin1String(kPadPrefix)); }

std::optional<QString> SealPadText(const QString& text, const QString& passphrase) {
  if (!ready()) return std::nullopt;
  const QByteArray plain = text.toUtf8();
  // Salt, nonce and tag add 16 + 24 + 16 = 56 bytes: "hello" takes 61 bytes, which become 84
  // base64 characters.
  QByteArray out(int(crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                 Qt::Uninitialized);
  auto* salt = reinterpret_cast<unsigned char*>(out.data());
  unsigned char* nonce = salt + crypto_pwhash_SALTBYTES;
  unsigned char* cipher = nonce + crypto_secretbox_NONCEBYTES;
  // Drawn anew on each call, so the same text sealed twice gives two different results.
  randombytes_buf(salt, crypto_pwhash_SALTBYTES);
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!deriveKey(passphrase, salt, key)) return std::nullopt;
  crypto_secretbox_easy(cipher, reinterpret_cast<const unsigned char*>(plain.constData()),
                        static_cast<unsigned long long>(plain.size()), nonce, key);
  sodium_memzero(key, sizeof key);
  return QLatin1String(kPadPrefix) + QString::fromLatin1(out.toBase64());
}

std::optional<QString> OpenPadText(const QString& sealed, const QString& passphrase) {
  if (!ready() || !IsSealedPadText(sealed)) return std::nullopt;
  // sizeof counts the closing null, so 9 - 1 skips the 8 prefix characters. White space around the
  // base64 is dropped; a foreign character inside it fails.
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(sealed.mid(int(sizeof kPadPrefix) - 1).trimmed().toLatin1(),
                                     QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const QByteArray& in = decoded.decoded;
  const qsizetype head = qsizetype(crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES);
  // Keeps the reads and the size subtraction below in bounds. Exactly 56 bytes pass: that is an
  // empty text.
  if (in.size() < head + qsizetype(crypto_secretbox_MACBYTES)) return std::nullopt;
  const auto* salt = reinterpret_cast<const unsigned char*>(in.constData());
  const unsigned char* nonce = salt + crypto_pwhash_SALTBYTES;
  const unsigned char* cipher = nonce + crypto_secretbox_NONCEBYTES;
  const qsizetype cipherSize = in.size() - head;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!deriveKey(passphrase, salt, key)) return std::nullopt;
  QByteArray plain(int(cipherSize - qsizetype(crypto_secretbox_MACBYTES)), Qt::Uninitialized);
  const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher,
                                            static_cast<unsigned long long>(cipherSize), nonce, key);
  sodium_memzero(key, sizeof key);
  // The tag did not match, from a wrong key or changed bytes, so the buffer is not returned.
  if (rc != 0) return std::nullopt;
  return QString::fromUtf8(plain);
}
