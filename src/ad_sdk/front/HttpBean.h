#pragma once
// One request of the ad SDK's HTTP layer.
#include <string>
#include <utility>
#include <vector>

namespace LumenSDKNS {

enum class HttpMethod : int { GET = 0, POST = 1, POSTJSON = 2 };

class HttpBean {
public:
    HttpMethod method = HttpMethod::GET;
    std::string url;
    std::string rawbody;
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers, in order
};

}  // namespace LumenSDKNS
