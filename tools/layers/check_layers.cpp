// check_layers ARROWS SOURCE_ROOT: reads the layer arrows (cmake/LayerArrows.txt, the list CMake
// links the layers from) and every .h/.cpp file under SOURCE_ROOT (a source tree laid out like
// src/), and reports each line that goes against the arrows. Exit 0 when every line is allowed,
// 1 when one is not (one line per fault), 2 on a usage error or an arrow list that does not read.
//
// Two rules:
// - every #include "..." names a layer the including file's layer may use (its own, or one its
//   line of the arrow list names; a group stands for its members);
// - the SDKs' namespaces (KovNS::, LumenSDKNS::) appear only in the SDKs and in the facade
//   (PPSDK), so no other layer can reach an SDK type through a facade header or a forward
//   declaration, which the include rule cannot see; app/ reaches them through the facade too.
//   Comments are not read for this rule.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Arrows {
    // layer -> the layers its files may include (itself included).
    std::map<std::string, std::set<std::string>> uses;
    std::map<std::string, std::vector<std::string>> groups;
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool ReadArrows(const fs::path& file, Arrows& arrows, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> lines;
    std::set<std::string> everything;
    std::vector<std::string> allUsers;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (Words(line).empty()) continue;
        const size_t eq = line.find('=');
        const size_t colon = line.find(':');
        if (eq != std::string::npos && (colon == std::string::npos || eq < colon)) {
            const std::vector<std::string> name = Words(line.substr(0, eq));
            if (name.size() != 1) {
                error = file.string() + ":" + std::to_string(n) + ": a group needs one name";
                return false;
            }
            arrows.groups[name[0]] = Words(line.substr(eq + 1));
            continue;
        }
        if (colon == std::string::npos) {
            error = file.string() + ":" + std::to_string(n) + ": neither \"layer: uses\" nor \"group = layers\"";
            return false;
        }
        const std::vector<std::string> name = Words(line.substr(0, colon));
        if (name.size() != 1) {
            error = file.string() + ":" + std::to_string(n) + ": a layer needs one name";
            return false;
        }
        std::string rest = line.substr(colon + 1);
        std::replace(rest.begin(), rest.end(), '|', ' ');  // what a layer keeps to itself it still uses
        std::vector<std::string> uses = Words(rest);
        if (uses.size() == 1 && uses[0] == "*") {
            allUsers.push_back(name[0]);
            continue;
        }
        everything.insert(name[0]);
        lines.emplace_back(name[0], std::move(uses));
    }
    for (auto& [layer, uses] : lines) {
        std::set<std::string>& allowed = arrows.uses[layer];
        allowed.insert(layer);
        for (const std::string& u : uses) {
            auto g = arrows.groups.find(u);
            if (g != arrows.groups.end()) {
                allowed.insert(g->second.begin(), g->second.end());
            } else {
                allowed.insert(u);
            }
        }
    }
    // Groups may name groups (the platform names the UI).
    for (auto& [layer, allowed] : arrows.uses) {
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [group, members] : arrows.groups)
                if (allowed.contains(group) && allowed.erase(group)) {
                    allowed.insert(members.begin(), members.end());
                    grew = true;
                }
        }
        for (const std::string& u : allowed)
            if (!everything.contains(u)) {
                error = file.string() + ": " + layer + " uses \"" + u + "\", which is neither a layer nor a group";
                return false;
            }
    }
    for (const std::string& a : allUsers) {
        everything.insert(a);
        arrows.uses[a] = everything;
    }
    return true;
}

// A path's layer: the longest layer of the list that is a folder prefix of it.
std::string LayerOf(const Arrows& arrows, const std::string& relativePath) {
    std::string best;
    for (const auto& [layer, uses] : arrows.uses)
        if (relativePath.size() > layer.size() && relativePath.compare(0, layer.size(), layer) == 0 &&
            relativePath[layer.size()] == '/' && layer.size() > best.size())
            best = layer;
    return best;
}

// The folder named first in the path, for the message about a file outside every layer.
std::string TopFolder(const std::string& relativePath) {
    const size_t slash = relativePath.find('/');
    return slash == std::string::npos ? std::string() : relativePath.substr(0, slash);
}

const std::set<std::string>& SdkNamespaceOwners() {
    static const std::set<std::string> owners = {"PPSDK", "redeem_sdk", "ad_sdk"};
    return owners;
}

// The line without its comments; `inBlock` carries a /* ... */ over lines. String literals are
// kept (a name inside quotes is still a name someone spelled).
std::string Code(const std::string& line, bool& inBlock) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (inBlock) {
            if (line.compare(i, 2, "*/") == 0) {
                inBlock = false;
                ++i;
            }
            continue;
        }
        if (line.compare(i, 2, "//") == 0) break;
        if (line.compare(i, 2, "/*") == 0) {
            inBlock = true;
            ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_layers ARROWS SOURCE_ROOT\n");
        return 2;
    }
    Arrows arrows;
    std::string error;
    if (!ReadArrows(argv[1], arrows, error)) {
        std::fprintf(stderr, "check_layers: %s\n", error.c_str());
        return 2;
    }
    const fs::path root = argv[2];
    if (!fs::is_directory(root)) {
        std::fprintf(stderr, "check_layers: %s is not a folder\n", argv[2]);
        return 2;
    }
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(fs::relative(e.path(), root).string());
    }
    std::sort(files.begin(), files.end());

    const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    const std::regex sdkToken(R"(\b(KovNS|LumenSDKNS)\s*::|\bnamespace\s+(KovNS|LumenSDKNS)\b)");
    int wrong = 0, checked = 0;
    for (const std::string& file : files) {
        const std::string from = LayerOf(arrows, file);
        auto rule = arrows.uses.find(from);
        if (rule == arrows.uses.end()) {
            std::printf("%s: folder \"%s\" is not in the layer table\n", file.c_str(), TopFolder(file).c_str());
            ++wrong;
            continue;
        }
        const bool mayNameSdks = SdkNamespaceOwners().contains(from);
        std::ifstream in(root / file);
        std::string line;
        bool inBlock = false;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string code = Code(line, inBlock);
            std::smatch m;
            if (!mayNameSdks && std::regex_search(code, m, sdkToken)) {
                const std::string ns = m[1].matched ? m[1].str() : m[2].str();
                std::printf("%s:%d: %s may not name the SDK namespace %s (only PPSDK and the SDKs do)\n", file.c_str(),
                            n, from.c_str(), ns.c_str());
                ++wrong;
            }
            if (!std::regex_search(line, m, include)) continue;
            ++checked;
            const std::string target = m[1].str();
            const std::string to = LayerOf(arrows, target);
            if (to.empty()) {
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
