// The loopback game service for manual and end-to-end runs: serves the game's HTTPS API on
// 127.0.0.1 from memory until standard input closes or a line "quit" is read.
//   test_service [--dat FOLDER] [--invite CODE] [--game-port N] [--account NAME PASSWORD]...
// With --dat, new characters are made from those archives' class templates and the game's rule
// files, as offline play makes them. Prints "url <base URL>" and "certificate <PEM file>" (trust
// that file to connect).
#include "tests/support/test_service.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "gamedata/data_folder.hpp"
#include "tests/support/game_characters.hpp"

int main(int argc, char** argv) {
  ve::test::TestServiceOptions options;
  std::vector<std::pair<std::string, std::string>> accounts;
  std::string datFolder;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dat" && i + 1 < argc) {
      datFolder = argv[++i];
    } else if (arg == "--invite" && i + 1 < argc) {
      options.inviteRequired = true;
      options.inviteCode = argv[++i];
    } else if (arg == "--game-port" && i + 1 < argc) {
      options.gamePort = std::atoi(argv[++i]);
    } else if (arg == "--account" && i + 2 < argc) {
      accounts.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--dat FOLDER] [--invite CODE] [--game-port N] [--account NAME PASSWORD]...\n",
                   argv[0]);
      return 2;
    }
  }
  if (datFolder.empty()) {
    std::fputs("without --dat, new characters get every attribute at 10 and no class skills\n", stderr);
  } else {
    std::string error;
    options.makeCharacter = ve::test::gameCharacterMaker(datFolder, ve::findDataDir(), error);
    if (!options.makeCharacter) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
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
