#pragma once
// The remembered login "session.json" in the save folder: the sealed refresh token, the
// display name of the server it belongs to and the account name (for reference only).
#include <filesystem>
#include <string>
#include <string_view>

namespace ve {

std::filesystem::path savedLoginPath(const std::filesystem::path& folder);

// Compact JSON, keys sorted, owner-only file. Nothing is written, and false is returned,
// when the token cannot be sealed: a plain token never goes to disk. On failure `problem` says
// why: the failing step of the file's write (writePrivateFileAtomic) or of sealing (sealToken),
// with the system's reason.
bool writeSavedLogin(const std::filesystem::path& folder, std::string_view refreshToken,
                     std::string_view server, std::string_view username, std::string* problem = nullptr);

// The refresh token saved for `server`; empty for a missing or malformed file or one made
// for another server. A value that does not unseal is taken as the token in plain form.
std::string readSavedRefresh(const std::filesystem::path& folder, std::string_view server);

// Why the saved login cannot be used: the system's reason when it cannot be read, or what is
// wrong with its contents; empty when it is fine or there is none. The token is not shown.
std::string savedLoginProblem(const std::filesystem::path& folder);

// Missing files and failures are ignored.
void deleteSavedLogin(const std::filesystem::path& folder);

}  // namespace ve
