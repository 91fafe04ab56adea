#pragma once
// OpenAL Soft's effects extension (EFX), as the output uses it: one reverb slot for the room
// around the listener, and a low-pass filter per source for sounds heard through a wall.
// Without the extension every call does nothing and the mix stays dry and unfiltered.
#include <map>

#include "platform/audio/ReverbZone.h"

typedef struct ALCdevice_struct ALCdevice;

namespace heist {

class OpenAlEffects {
public:
    /// Loads the extension's entry points and makes the reverb slot (the device's context must
    /// be current). False when the device has no EFX.
    bool init(ALCdevice* device);
    /// Deletes the slot, the effect and every filter (context current).
    void release();
    bool available() const { return ok_; }

    /// Sets the room sound; a dry environment empties the slot.
    void setEnvironment(const AudioEnvironment& env);
    /// Routes `source`: positional sources pass a low-pass filter for `occlusion` (0 clear ..
    /// 1 behind a wall) and send to the room's reverb; flat ones (music, interface) stay dry.
    void route(unsigned source, bool positional, float occlusion);

private:
    bool ok_ = false;
    bool reverbOn_ = false;
    unsigned slot_ = 0, effect_ = 0;
    std::map<unsigned, unsigned> filters_;  // source -> its low-pass filter
};

}  // namespace heist
