/*
 * Makes the newest service current on construction and, if still current on destruction, puts its
 * predecessor back.
 */
#include "platform/ads/Ads.h"

namespace ads {

namespace {
AdService* g_current = nullptr;
}

AdService::AdService(eng::Engine& engine) : engine_(engine), previous_(g_current) { g_current = this; }

AdService::~AdService() {
    if (g_current == this) g_current = previous_;
}

AdService* AdService::current() { return g_current; }

}  // namespace ads
