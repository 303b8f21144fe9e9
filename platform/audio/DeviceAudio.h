// The player's sound device and where the player's volume is kept, for the
// build at hand: SDL2_mixer and the settings file natively (MixerAudio.cpp),
// WebAudio and the page's localStorage in the browser (WebAudio.cpp).
//
// Depends on: Audio. Offers: the two factories the front ends use.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/Audio.h"

namespace eng {

std::unique_ptr<AudioOutput> makeDeviceOutput();
std::unique_ptr<VolumeStore> makePlayerVolumeStore(const std::string& app);

}  // namespace eng
