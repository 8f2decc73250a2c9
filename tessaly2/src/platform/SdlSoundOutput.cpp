#include "platform/SdlSoundOutput.h"

#include <SDL.h>

namespace tessaly2::platform {

namespace {

// SDL's audio start would otherwise turn SIGINT and SIGTERM into a quit
// event, which a program without an SDL window never reads: it could then
// be stopped by nothing short of SIGKILL.
int initAudio()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO);
}

} // namespace

SdlSoundOutput::~SdlSoundOutput()
{
    stop();
}

int32_t SdlSoundOutput::deviceCount()
{
    if (initAudio() != 0)
        return 0;
    const int count = SDL_GetNumAudioDevices(0);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Some back ends cannot list their devices but still offer the default one.
    return count < 0 ? 1 : count;
}

bool SdlSoundOutput::start(Mixer& mixer)
{
    stop();
    if (initAudio() != 0)
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = mixer.outputRate();
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &SdlSoundOutput::fill;
    wanted.userdata = this;
    m_mixer = &mixer;
    // No changes allowed: SDL converts to whatever the device wants.
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        m_mixer = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_device = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlSoundOutput::stop()
{
    if (m_device == 0)
        return;
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_device = 0;
    m_mixer = nullptr;
}

void SdlSoundOutput::fill(void* self, uint8_t* stream, int bytes)
{
    auto* output = static_cast<SdlSoundOutput*>(self);
    output->m_mixer->render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
}

} // namespace tessaly2::platform
