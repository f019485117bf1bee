// The loopback game service for manual and end-to-end runs: serves the game's HTTPS API on
// 127.0.0.1 from memory until standard input closes or a line "quit" is read.
//   test_service [--invite CODE] [--game-port N] [--account NAME PASSWORD]...
// Prints "url <base URL>" and "certificate <PEM file>" (trust that file to connect).
#include "tests/support/test_service.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  ve::test::TestServiceOptions options;
  std::vector<std::pair<std::string, std::string>> accounts;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--invite" && i + 1 < argc) {
      options.inviteRequired = true;
      options.inviteCode = argv[++i];
    } else if (arg == "--game-port" && i + 1 < argc) {
      options.gamePort = std::atoi(argv[++i]);
    } else if (arg == "--account" && i + 2 < argc) {
      accounts.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else {
      std::fprintf(stderr, "usage: %s [--invite CODE] [--game-port N] [--account NAME PASSWORD]...\n",
                   argv[0]);
      return 2;
    }
  }
  ve::test::TestService service(options);
  for (const auto& [name, password] : accounts) service.addAccount(name, password);
  std::cout << "url " << service.url() << "\ncertificate " << service.certificateFile().string() << std::endl;
  std::string line;
  while (std::getline(std::cin, line) && line != "quit") {
  }
  return 0;
}
