/*
 * Seals a refresh token with libsodium's secretbox under a key kept in its own file. `readKey`
 * accepts a key only when the file holds exactly the key's size in bytes. `readOrMakeKey` writes a
 * fresh random key whenever that read fails, so `sealToken` replaces a missing or broken key,
 * while `unsealToken` only reads and gives nothing without a good key. `tokenKeyProblem` inspects
 * the path without changing anything and words what is wrong for the user. Every in-memory copy of
 * a key is wiped once it has been used.
 */
#include "net/token_seal.hpp"

#include <sodium.h>

#include <array>
#include <vector>

#include "platform/config_folder.hpp"
#include "platform/file_io.hpp"
#include "platform/secure_clear.hpp"

namespace ve {

namespace fs = std::filesystem;

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// The key at `keyPath`; false when there is none or it is not one, with why in `problem` (left
// empty when nothing is there).
bool readKey(const fs::path& keyPath, Key& key, std::string* problem = nullptr) {
  // An empty path or an absent file returns false and leaves `problem` untouched, which keeps it
  // empty for "not made yet".
  if (keyPath.empty() || nothingAt(keyPath)) return false;
  std::string bytes;
  std::string reason;
  const bool read = readWholeFile(keyPath, bytes, &reason, key.size());
  // Any size other than exactly the key's, larger or smaller, leaves `ok` false and the key
  // untouched.
  const bool ok = read && bytes.size() == key.size();
  if (ok) std::copy(bytes.begin(), bytes.end(), key.begin());
  // A one-byte file, for example, reads "holds 1 byte, not a key of 32"; an empty file gets its
  // own wording instead of "0 bytes".
  if (problem && !ok) {
    *problem = !read ? reason
               : bytes.empty()
                   ? "is empty, not a key of " + std::to_string(key.size()) + " bytes"
                   : "holds " + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte" : " bytes") +
                         ", not a key of " + std::to_string(key.size());
  }
  // The string copy of the file's bytes is wiped whether or not it held a key.
  secureClear(bytes);
  return ok;
}

// A key that is missing or broken is replaced by a new one; why that failed goes to `error`.
bool readOrMakeKey(const fs::path& keyPath, Key& key, std::string* error) {
  // Every read failure, including an unreadable or wrong-sized file, leads to overwriting it.
  // Tokens sealed under the old key then no longer open.
  if (readKey(keyPath, key)) return true;
  randombytes_buf(key.data(), key.size());
  std::string bytes(key.begin(), key.end());
  // When the write fails, `key` still holds the random bytes; the caller wipes them.
  const bool written = writePrivateFileAtomic(keyPath, bytes, error);
  secureClear(bytes);
  return written;
}

}  // namespace

TokenKeyProblem tokenKeyProblem(const fs::path& keyPath) {
  TokenKeyProblem problem;
  // An empty path reports no problem here; `sealToken` is the one that refuses it.
  if (keyPath.empty()) return problem;
  std::error_code ec;
  if (nothingAt(keyPath)) {
    // Made on first use with the folders it needs, unless something other than a folder is in
    // the place of one of them: the nearest that is there decides.
    for (fs::path folder = keyPath.parent_path(); folder.has_relative_path(); folder = folder.parent_path()) {
      if (nothingAt(folder)) continue;
      // `ec` is not looked at: an error while checking counts as not being a folder.
      if (!fs::is_directory(folder, ec)) {
        problem.reason = "cannot be made, since " + folder.string() + " is not a folder";
        problem.outcome = "logins are not remembered on this PC until that is moved away";
      }
      break;
    }
    return problem;
  }
  Key key{};
  // A key that reads is only being checked, so it is wiped at once and no problem is reported.
  if (readKey(keyPath, key, &problem.reason)) {
    sodium_memzero(key.data(), key.size());
    return problem;
  }
  // The new key a remembered login makes takes the place of anything but a folder, in a folder.
  const bool replaceable =
      fs::is_directory(keyPath.parent_path(), ec) && !fs::is_directory(fs::symlink_status(keyPath, ec));
  problem.outcome =
      !replaceable ? "a saved login cannot be opened, and logins are not remembered on this PC until it is "
                     "moved away"
                   : "a saved login cannot be opened, and the next login with \"Remember me\" puts a new "
                     "key in its place";
  return problem;
}

fs::path tokenKeyPath() {
  const fs::path folder = userConfigFolder();
  if (folder.empty()) return {};
  return folder / "VelmorasStalwarts" / "session.key";
}

std::optional<std::string> sealToken(std::string_view token, const fs::path& keyPath, std::string* problem) {
  auto fail = [&](std::string why) {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  if (keyPath.empty()) return fail("there is no configuration folder for the key that seals the token");
  if (sodium_init() < 0) return fail("the cipher library (libsodium) could not be started");
  Key key{};
  std::string keyError;
  if (!readOrMakeKey(keyPath, key, &keyError)) {
    sodium_memzero(key.data(), key.size());
    return fail("the key that seals the token could not be written: " + keyError);
  }
  // The box is the nonce followed by secretbox's MAC and ciphertext. A 100-byte token gives 24 +
  // 16 + 100 = 140 bytes.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + token.size());
  unsigned char* nonce = box.data();
  // A fresh random nonce for each seal means sealing the same token twice gives different texts.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(token.data()), token.size(), nonce,
                        key.data());
  sodium_memzero(key.data(), key.size());

  const int variant = sodium_base64_VARIANT_ORIGINAL;
  // The length includes the terminating zero: 140 bytes give 188 base64 characters plus 1.
  std::string encoded(sodium_base64_encoded_len(box.size(), variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), box.data(), box.size(), variant);
  encoded.resize(encoded.size() - 1);  // the terminating zero
  return std::string(kSealedPrefix) + encoded;
}

std::optional<std::string> unsealToken(std::string_view text, const fs::path& keyPath) {
  // No reason is given here. A plain-form token, an empty key path or a library failure all give
  // nothing, just as a bad seal does.
  if (!text.starts_with(kSealedPrefix) || keyPath.empty() || sodium_init() < 0) return std::nullopt;
  const std::string_view encoded = text.substr(kSealedPrefix.size());
  std::vector<unsigned char> box(encoded.size());  // base64 never decodes to more bytes
  size_t boxSize = 0;
  if (sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &boxSize, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      boxSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }
  Key key{};
  // Unlike sealing, a missing or broken key is not replaced here.
  if (!readKey(keyPath, key)) return std::nullopt;
  std::string token(boxSize - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  // This returns nonzero, writing no token, when the MAC does not match: a different key or
  // altered bytes.
  const int opened = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(token.data()), box.data() + crypto_secretbox_NONCEBYTES,
      boxSize - crypto_secretbox_NONCEBYTES, box.data(), key.data());
  sodium_memzero(key.data(), key.size());
  if (opened != 0) return std::nullopt;
  return token;
}

}  // namespace ve
