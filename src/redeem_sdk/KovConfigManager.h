#pragma once
// Fetches the remote configuration: the server first, then the saved copy "kov_config.dat";
// without either, waits and tries again (three passes, 10 s of game time apart), then gives up.
#include <functional>
#include <optional>
#include <string>

#include "redeem_sdk/KovConfig.h"
#include "redeem_sdk/KovTypes.h"

namespace KovNS {

class KovSdk;

class KovConfigManager {
public:
    using LoadConfigFinish = std::function<void(const std::optional<KovConfig>& config)>;

    std::string fileName = "kov_config.dat";
    KovSdk* mono = nullptr;
    InitInfo initInfo;
    LoadConfigFinish loadConfigFinish;
    int tryTimes = 3;
    double waitSeconds = 10;

    KovConfigManager(KovSdk* mono, LoadConfigFinish finish, InitInfo info);

    void Init() { LoadConfig(); }
    void LoadConfig();
    std::string BuildRequestJson() const;

private:
    void LoadHttpSuccess(const std::optional<std::string>& text);
    void LoadHttpFail(long code, const std::string& message);
    void LoadFromFile();
    void LoadFailAndTryAgain();
};

}  // namespace KovNS
