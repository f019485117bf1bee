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

bool readKey(const fs::path& keyPath, Key& key) {
  // One byte more than a key tells a longer file, which is not ours.
  std::string bytes = readTextFile(keyPath, key.size() + 1);
  const bool ok = bytes.size() == key.size();
  if (ok) std::copy(bytes.begin(), bytes.end(), key.begin());
  secureClear(bytes);
  return ok;
}

bool readOrMakeKey(const fs::path& keyPath, Key& key) {
  if (readKey(keyPath, key)) return true;
  randombytes_buf(key.data(), key.size());
  std::string bytes(key.begin(), key.end());
  const bool written = writePrivateFileAtomic(keyPath, bytes);
  secureClear(bytes);
  return written;
}

}  // namespace

fs::path tokenKeyPath() {
  const fs::path folder = userConfigFolder();
  if (folder.empty()) return {};
  return folder / "VelmorasStalwarts" / "session.key";
}

std::optional<std::string> sealToken(std::string_view token, const fs::path& keyPath) {
  if (keyPath.empty() || sodium_init() < 0) return std::nullopt;
  Key key{};
  if (!readOrMakeKey(keyPath, key)) {
    sodium_memzero(key.data(), key.size());
    return std::nullopt;
  }
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + token.size());
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(token.data()), token.size(), nonce,
                        key.data());
  sodium_memzero(key.data(), key.size());

  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::string encoded(sodium_base64_encoded_len(box.size(), variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), box.data(), box.size(), variant);
  encoded.resize(encoded.size() - 1);  // the terminating zero
  return std::string(kSealedPrefix) + encoded;
}

std::optional<std::string> unsealToken(std::string_view text, const fs::path& keyPath) {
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
  if (!readKey(keyPath, key)) return std::nullopt;
  std::string token(boxSize - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const int opened = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(token.data()), box.data() + crypto_secretbox_NONCEBYTES,
      boxSize - crypto_secretbox_NONCEBYTES, box.data(), key.data());
  sodium_memzero(key.data(), key.size());
  if (opened != 0) return std::nullopt;
  return token;
}

}  // namespace ve
