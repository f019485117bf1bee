#pragma once
// Sealing of the saved refresh token under a random per-user key, so "session.json" copied
// off this account is of no use. The key is 32 random bytes in its own owner-only file in
// the user's configuration folder, made on first use; no key is built into the program.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ve {

// Tells a sealed value apart from a token saved in plain form.
inline constexpr std::string_view kSealedPrefix = "sealed1:";

// "<configuration folder>/VelmorasStalwarts/session.key".
std::filesystem::path tokenKeyPath();

// Why the key cannot be used, and what the game does instead; both empty when it is fine or
// not made yet.
struct TokenKeyProblem {
  std::string reason;   // "is a folder", "holds 31 bytes, not a key of 32", ...
  std::string outcome;  // what that means for saved logins
};
TokenKeyProblem tokenKeyProblem(const std::filesystem::path& keyPath = tokenKeyPath());

// kSealedPrefix + base64 of nonce and secretbox ciphertext; nothing when no key can be
// read or made (a missing or broken key is replaced), with why in `problem` when given: no
// configuration folder, the cipher library, or the key's write failure ("the key that seals the
// token could not be written: cannot write <key>.tmp: Permission denied").
std::optional<std::string> sealToken(std::string_view token,
                                     const std::filesystem::path& keyPath = tokenKeyPath(),
                                     std::string* problem = nullptr);

// The token inside a sealed value; nothing when `text` is not sealed or does not open
// under the key.
std::optional<std::string> unsealToken(std::string_view text,
                                       const std::filesystem::path& keyPath = tokenKeyPath());

}  // namespace ve
