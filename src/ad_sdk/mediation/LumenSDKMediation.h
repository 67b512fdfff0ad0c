#pragma once
// Names of the mediation network in use and of this adapter's version (build settings: define
// LUMEN_MEDIATION_TYPE / LUMEN_MEDIATION_VERSION to change them).
#ifndef LUMEN_MEDIATION_TYPE
#define LUMEN_MEDIATION_TYPE "houseads"
#endif
#ifndef LUMEN_MEDIATION_VERSION
#define LUMEN_MEDIATION_VERSION "v1.0.0-houseads"
#endif

namespace LumenSDKNS {

class LumenSDKMediation {
public:
    static constexpr const char* TYPE = LUMEN_MEDIATION_TYPE;
    static constexpr const char* VERSION = LUMEN_MEDIATION_VERSION;
    static const char* GetMediationType() { return TYPE; }
    static const char* GetMediationVersion() { return VERSION; }
};

}  // namespace LumenSDKNS
