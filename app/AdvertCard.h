// How our simulated advertising network looks: a full-screen advert card
// over the game for a rewarded video (countdown, skip, then close) and for a
// splash, and a strip for a banner. The card is UI made after the scene, so
// it lies on top of everything and takes every press; a scene load takes
// it down and the next step puts it back.
//
// Depends on: Ui, SimulatedAds. Offers: the presenter a Session installs.
#pragma once

#include "platform/ads/SimulatedAds.h"
#include "platform/core/Engine.h"

namespace app {

// Object names, for scripts and reports.
inline constexpr const char* kAdvertCard = "AdvertCard";
inline constexpr const char* kAdvertCountdown = "AdvertCountdown";
inline constexpr const char* kAdvertSkip = "AdvertSkip";
inline constexpr const char* kAdvertClose = "AdvertClose";
inline constexpr const char* kAdvertSplash = "AdvertSplash";
inline constexpr const char* kAdvertSplashSkip = "AdvertSplashSkip";
inline constexpr const char* kAdvertBanner = "AdvertBanner";
inline constexpr const char* kAdvertBannerDownload = "AdvertBannerDownload";
inline constexpr const char* kAdvertBannerClose = "AdvertBannerClose";

// Brings the UI in line with what the network shows; the buttons tell the
// installed SimulatedAds what the player pressed. The game's time is held
// while a video card is up.
void presentAdverts(eng::Engine& e, const ads::SimulatedAds::Screen& screen);

}  // namespace app
