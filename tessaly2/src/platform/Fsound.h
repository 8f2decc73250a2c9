#pragma once
// The sound library's calls the engine makes, in their customary shape,
// over our own mixer (platform/Mixer.h): 44100 Hz stereo 16-bit output,
// 32 channels shared by samples and streams, WAV and Ogg Vorbis from a file
// or from memory.
//
// Every function is callable on any thread (the game, the loader and the
// host's window procedure all call in). Channel numbers are handles that
// carry a generation: a handle whose sound has ended or was stopped is
// ignored. Sample and stream handles are ids that are never reused, so a
// freed handle is ignored too.

#include <cstdint>

namespace tessaly2::platform {

struct FSOUND_SAMPLE;
struct FSOUND_STREAM;
struct FSOUND_SYNCPOINT;
class SoundOutput;

constexpr int FSOUND_FREE = -1;

// Mode flags. Decoded files follow their own headers; only the loop bits
// and the memory bit change what happens.
constexpr unsigned int FSOUND_LOOP_OFF = 0x1;
constexpr unsigned int FSOUND_LOOP_NORMAL = 0x2;
constexpr unsigned int FSOUND_16BITS = 0x10;
constexpr unsigned int FSOUND_MONO = 0x20;
constexpr unsigned int FSOUND_SIGNED = 0x100;
constexpr unsigned int FSOUND_NORMAL = FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO;
constexpr unsigned int FSOUND_LOADMEMORY = 0x8000;

// Output kinds: both mean the system's audio device here.
constexpr int FSOUND_OUTPUT_WINMM = 1;
constexpr int FSOUND_OUTPUT_DSOUND = 2;
constexpr int FSOUND_MIXER_QUALITY_AUTODETECT = 4;
constexpr unsigned int FSOUND_INIT_GLOBALFOCUS = 0x2;

enum FsoundError {
    FSOUND_ERR_NONE = 0,
    FSOUND_ERR_UNINITIALIZED,
    FSOUND_ERR_INIT,        // the output could not be started
    FSOUND_ERR_OUTPUT,      // an unknown output kind
    FSOUND_ERR_FILE_NOTFOUND,
    FSOUND_ERR_FILE_FORMAT, // not a WAV or Ogg Vorbis sound we read
    FSOUND_ERR_CHANNEL,     // no free channel, or a stale channel handle
    FSOUND_ERR_INVALID_PARAM,
};

float FSOUND_GetVersion();
bool FSOUND_SetHWND(void* window);
bool FSOUND_SetMixer(int mixer);
bool FSOUND_SetOutput(int output);
int FSOUND_GetNumDrivers();
int FSOUND_GetDriver();
bool FSOUND_GetDriverCaps(int driver, unsigned int* caps);
// Starts the mixer and the output; false (and silence) without a device.
bool FSOUND_Init(int mixRate, int channels, unsigned int flags);
void FSOUND_SetPanSeperation(float separation);
int FSOUND_GetError();
// Stops the output and frees every sample and stream.
void FSOUND_Close();
int FSOUND_GetOutputRate();

// `nameOrData` is a path, or with FSOUND_LOADMEMORY a block of `length`
// bytes starting `offset` bytes in. `index` is ignored.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* nameOrData, unsigned int mode, int offset, int length);
bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned int mode);
// Frames, at the sample's own rate.
unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample);
// The sample's own rate and its default volume (255), pan (128) and
// priority (0); each pointer may be null.
bool FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* rate, int* volume, int* pan, int* priority);
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);

// The channel handle, or -1. FSOUND_PlaySound starts at full volume, centred.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, void* dspUnit, bool startPaused);
// Scaled by the effects master volume.
bool FSOUND_SetVolume(int channel, int volume);
// Not scaled by the effects master volume.
bool FSOUND_SetVolumeAbsolute(int channel, int volume);
bool FSOUND_SetPan(int channel, int pan);
bool FSOUND_SetPaused(int channel, bool paused);
bool FSOUND_StopSound(int channel);
bool FSOUND_SetSFXMasterVolume(int volume);

// Decoded as it plays; loops when the mode has FSOUND_LOOP_NORMAL.
FSOUND_STREAM* FSOUND_Stream_Open(const char* nameOrData, unsigned int mode, int offset, int length);
// Stored with the stream; nothing is called back.
FSOUND_SYNCPOINT* FSOUND_Stream_AddSyncPoint(FSOUND_STREAM* stream, unsigned int frame, const char* name);
// Positions are frames at the stream's own rate.
bool FSOUND_Stream_SetPosition(FSOUND_STREAM* stream, unsigned int frame);
unsigned int FSOUND_Stream_GetPosition(FSOUND_STREAM* stream);
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// Stops the stream where it is; playing again continues from there.
bool FSOUND_Stream_Stop(FSOUND_STREAM* stream);
bool FSOUND_Stream_Close(FSOUND_STREAM* stream);

// Replaces the audio device by `output` at the next FSOUND_Init (null goes
// back to the device). For tests and the headless host; the caller keeps
// the output alive until FSOUND_Close.
void setSoundOutputOverride(SoundOutput* output);

} // namespace tessaly2::platform
