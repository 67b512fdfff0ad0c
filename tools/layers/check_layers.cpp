// check_layers ROOT: reads every #include "..." of the .h/.cpp files under ROOT (a source tree
// laid out like src/) and reports each one that points against the layer arrows. Exit 0 when
// every include is allowed, 1 when one is not (one line per include), 2 on a usage error.
//
// The arrows: the platform knows nothing above it; the framework uses the platform; the services
// use both; the game, the cash screens and the facade (PPSDK) sit on top, and the two SDKs beside
// them reach the engine only through the platform. The game and the cash screens reach the SDKs
// only through the facade. app/ (main) may use everything. Inside the platform the parts point
// one way too: core <- net, ui; ui <- audio, fx; ui, net <- vendor. The UI is parts as well:
// resources <- render <- input <- widgets <- runtime; resources never see the widgets.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file's layer: its top folder, "platform/<part>" inside the platform, or "platform/ui/<part>"
// inside the UI.
std::string LayerOf(const std::string& relativePath) {
    const size_t slash = relativePath.find('/');
    if (slash == std::string::npos) return {};
    const std::string top = relativePath.substr(0, slash);
    if (top != "platform") return top;
    const size_t next = relativePath.find('/', slash + 1);
    if (next == std::string::npos) return {};
    const std::string part = relativePath.substr(0, next);
    if (part != "platform/ui") return part;
    const size_t uiNext = relativePath.find('/', next + 1);
    return uiNext == std::string::npos ? std::string() : relativePath.substr(0, uiNext);
}

const std::map<std::string, std::set<std::string>>& Allowed() {
    static const std::set<std::string> kUi = {"platform/ui/resources", "platform/ui/render", "platform/ui/input",
                                              "platform/ui/widgets", "platform/ui/runtime"};
    static const std::set<std::string> kPlatform = [] {
        std::set<std::string> p = {"platform/core", "platform/net", "platform/audio", "platform/fx",
                                   "platform/vendor"};
        p.insert(kUi.begin(), kUi.end());
        return p;
    }();
    static const std::map<std::string, std::set<std::string>> kAllowed = [] {
        std::map<std::string, std::set<std::string>> a;
        a["platform/core"] = {"platform/core"};
        a["platform/net"] = {"platform/net", "platform/core"};
        a["platform/ui/resources"] = {"platform/ui/resources", "platform/core"};
        a["platform/ui/render"] = {"platform/ui/render", "platform/ui/resources", "platform/core"};
        a["platform/ui/input"] = {"platform/ui/input", "platform/ui/render", "platform/ui/resources", "platform/core"};
        a["platform/ui/widgets"] = {"platform/ui/widgets", "platform/ui/input", "platform/ui/render",
                                    "platform/ui/resources", "platform/core"};
        a["platform/ui/runtime"] = {"platform/ui/runtime", "platform/ui/widgets", "platform/ui/input",
                                    "platform/ui/render", "platform/ui/resources", "platform/core"};
        auto withUi = [&](std::set<std::string> own) {
            own.insert(kUi.begin(), kUi.end());
            own.insert("platform/core");
            return own;
        };
        a["platform/audio"] = withUi({"platform/audio"});
        a["platform/fx"] = withUi({"platform/fx"});
        a["platform/vendor"] = withUi({"platform/vendor", "platform/net"});
        auto above = [&](std::set<std::string> own) {
            own.insert(kPlatform.begin(), kPlatform.end());
            return own;
        };
        a["framework"] = above({"framework"});
        a["services"] = above({"services", "framework"});
        a["redeem_sdk"] = above({"redeem_sdk"});
        a["ad_sdk"] = above({"ad_sdk"});
        a["PPSDK"] = above({"PPSDK", "services", "framework", "redeem_sdk", "ad_sdk"});
        a["game"] = above({"game", "PPSDK", "services", "framework"});
        a["cash_screens"] = above({"cash_screens", "game", "PPSDK", "services", "framework"});
        std::set<std::string> everything;
        for (const auto& [layer, uses] : a) everything.insert(layer);
        everything.insert("app");
        a["app"] = everything;
        return a;
    }();
    return kAllowed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_layers SOURCE_ROOT\n");
        return 2;
    }
    const fs::path root = argv[1];
    if (!fs::is_directory(root)) {
        std::fprintf(stderr, "check_layers: %s is not a folder\n", argv[1]);
        return 2;
    }
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(fs::relative(e.path(), root).string());
    }
    std::sort(files.begin(), files.end());

    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    int wrong = 0, checked = 0;
    for (const std::string& file : files) {
        const std::string from = LayerOf(file);
        auto rule = Allowed().find(from);
        if (rule == Allowed().end()) {
            std::printf("%s: folder \"%s\" is not in the layer table\n", file.c_str(), from.c_str());
            ++wrong;
            continue;
        }
        std::ifstream in(root / file);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            ++checked;
            const std::string target = m[1].str();
            const std::string to = LayerOf(target);
            if (Allowed().find(to) == Allowed().end()) {
                std::printf("%s:%d: \"%s\" names no layer (includes start at the source root)\n", file.c_str(), n,
                            target.c_str());
                ++wrong;
            } else if (!rule->second.contains(to)) {
                std::printf("%s:%d: %s may not include %s (\"%s\")\n", file.c_str(), n, from.c_str(), to.c_str(),
                            target.c_str());
                ++wrong;
            }
        }
    }
    std::printf("check_layers: %zu files, %d includes, %d against the layers\n", files.size(), checked, wrong);
    return wrong == 0 ? 0 : 1;
}
