#pragma once
// A player's data folder and a reference server beside it, for end-to-end runs of the game binary.
#include <memory>
#include <string>
#include <vector>

#include "server/ServerProcess.h"
#include "support/Command.h"
#include "support/GameProcess.h"

namespace testsupport {

class ServedGame {
public:
    void Serve(const std::string& economy) {
        server = std::make_unique<ServerProcess>(std::vector<std::string>{"--db", Db(), "--economy", economy});
    }
    std::string Db() const { return store / "server.sqlite3"; }
    std::vector<std::string> Game() const {
        return {"--data-dir", data.path(), "--headless", "--fixed-dt", "0.0166667", "--server", server->url()};
    }
    GameRun Play(int pictures) {
        auto args = Game();
        args.insert(args.end(), {"--autoplay", "--autoplay-levels", std::to_string(pictures)});
        return RunGameUntil(args, {});
    }
    // A start that opens `path` over the game and ends once every line was logged.
    GameRun Show(const std::string& path, const std::vector<std::string>& until) {
        auto args = Game();
        args.insert(args.end(), {"--autoplay", "--show-template", path});
        return RunGameUntil(args, {until});
    }

    TempDir data, store;
    std::unique_ptr<ServerProcess> server;
};

}  // namespace testsupport
