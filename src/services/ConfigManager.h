/*
 * Declares the reader of configuration text and comma tables; ReadConfig delivers its text only
 * through the callback, while the other two readers return it directly.
 */
#pragma once
#include "framework/ports/IConfigManager.h"

class ConfigManager : public IConfigManager {
public:
    // The single manager, created on first use.
    static IConfigManager* Instance();

    engine::Routine ReadConfig(std::string path, std::function<void(const std::string&)> callback) override;
    std::string ReadConfigByAB(const std::string& abPath, const std::string& path) override;
    std::string ReadJsonFile(const std::string& path) override;
    ConfigTable ParseConfig(const std::string& content) override;
};
