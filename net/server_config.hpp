#pragma once
// Which game service the client talks to and how (`ServerConfig`), its settings file
// "server.json", and the texts derived from it: the HTTPS base URL, the name the server is
// shown and remembered under, and the host it is reached at.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ve {

struct ServerConfig {
  std::string host = "localhost";
  int32_t webPort = 443;
  int32_t gamePort = 9001;  // UDP port of the Pit link when a game session names port 0
  std::string lanAddress;   // resolves `host` for HTTPS in place of name resolution
  std::string url;          // full base URL; replaces host, webPort and lanAddress for HTTPS
  std::string lanFallback;  // address tried when the normal route cannot be reached
  int32_t timeoutMs = 6000;
};

// Reads the keys present in the file at `path` into `config`. False, with `config`
// unchanged, for a missing, empty or malformed file; false too for a value of the wrong
// JSON type (a boolean "timeoutMs" included) or a port outside 1..65535, the keys read before it
// already applied. The reason, with what to do about it, goes to `error` when given; it stays
// empty for a file that does not exist.
bool loadServerConfig(const std::filesystem::path& path, ServerConfig& config, std::string* error = nullptr);

// Writes the settings as two-space-indented JSON with sorted keys and a final line feed; why it
// failed goes to `error` when given ("cannot write <path>.tmp: No space left on device").
bool saveServerConfig(const std::filesystem::path& path, const ServerConfig& config,
                      std::string* error = nullptr);

// The text request paths are appended to.
std::string baseUrl(const ServerConfig& config);

// The server's name in messages and in the saved login.
std::string serverDisplayName(const ServerConfig& config);

// The host the service is reached at: the URL's host when a URL is set, else `host`.
std::string serverHost(const ServerConfig& config);

// The host and port a base URL reaches, as libcurl reads it. The host comes after any scheme and
// user name, an IPv6 address in its brackets; empty when the URL names none. The port is the one
// after the host when it lies in 1..65535, else the scheme's: 80 for "http" and for a URL without
// a scheme (libcurl then speaks plain HTTP), 443 for any other.
struct UrlAuthority {
  std::string host;
  int32_t port = 443;
};
UrlAuthority urlAuthority(std::string_view url);

// The URL reaching `authority` instead, with its scheme (or none), user name, path, query and
// fragment kept; the port is written only when it is not the scheme's.
std::string withUrlAuthority(std::string_view url, const UrlAuthority& authority);

}  // namespace ve
