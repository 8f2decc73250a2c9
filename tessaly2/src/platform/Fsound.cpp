/*
 * Forwards a C-style sound interface to a single process-wide Mixer, which holds the samples,
 * streams and channels. FSOUND_Init opens the mixer and then starts an output on it; FSOUND_Close
 * stops that output first and closes the mixer after. Loading a sample or opening a stream needs
 * an open mixer and yields an opaque handle that later calls turn back into the mixer's id. A call
 * that reports failure leaves a code in s_error and returns false, null or a negative number.
 * s_lifecycle covers only the choice, start and stop of the output; playback calls go to the mixer
 * without it.
 */
#include "platform/Fsound.h"

#include "platform/Mixer.h"
#include "platform/SdlSoundOutput.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace tessaly2::platform {

namespace {

// Never destroyed: an audio thread may still be in it while the process exits.
Mixer& mixer()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // they all get the same mixer. It exists before FSOUND_Init, which lets calls arrive while it
    // is still closed.
    static Mixer* instance = new Mixer;
    return *instance;
}

// Start and end of the output. Never held while the mixer's lock is, so
// that stopping the device can wait for its thread to leave the mixer.
std::mutex s_lifecycle;
// Not owned here. A change leaves a running output alone, because the choice is read again only
// through chosenOutput().
SoundOutput* s_override = nullptr;      // guarded by s_lifecycle
// Kept apart from the choice so that stop() reaches the output that was really started, even if
// the override has changed since. Null when none runs.
SoundOutput* s_running = nullptr;       // guarded by s_lifecycle
SdlSoundOutput* s_device = nullptr;      // guarded by s_lifecycle; kept to the end like the mixer
int s_outputKind = FSOUND_OUTPUT_DSOUND;  // guarded by s_lifecycle
// Atomic because failures are recorded and read without s_lifecycle. It holds the latest failure
// from any thread, and only a successful FSOUND_Init resets it.
std::atomic<int> s_error{FSOUND_ERR_NONE};

// Returns 0 so that a bool function can write "return fail(...)" or "call || fail(...)" and give
// false. Functions that return pointers or channel handles call it for its effect and return their
// own failure value.
int fail(FsoundError error)
{
    s_error.store(error, std::memory_order_relaxed);
    return 0;
}

// The caller must hold s_lifecycle; the mutex is not recursive, so this function cannot take it
// itself. The device object is built on first need, so none is made while an override is set.
SoundOutput& chosenOutput()
{
    if (s_override)
        return *s_override;
    if (!s_device)
        s_device = new SdlSoundOutput;
    return *s_device;
}

// A handle is a number in pointer form and must never be dereferenced. Id 7 becomes a pointer of
// value 7 and comes back as 7, so the narrowing loses nothing for handles made by handleOf().
uint32_t idOf(const void* handle)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

template <typename Handle>
Handle* handleOf(uint32_t id)
{
    return reinterpret_cast<Handle*>(static_cast<uintptr_t>(id));
}

// Null means there is nothing to read: a null pointer, a negative offset or length for a memory
// block, or whatever openFile() could not supply. Both callers report that as
// FSOUND_ERR_FILE_NOTFOUND. Offset and length play no part for a path.
std::unique_ptr<ByteSource> sourceFor(const char* nameOrData, unsigned int mode, int offset, int length,
                                      std::string& name)
{
    if (!nameOrData)
        return nullptr;
    if (mode & FSOUND_LOADMEMORY) {
        if (offset < 0 || length < 0)
            return nullptr;
        // A block of 4096 bytes is named "memory:4096"; the offset is left out, so blocks of equal
        // length share a name.
        name = "memory:" + std::to_string(length);
        return ByteSource::copyOf(nameOrData + offset, static_cast<size_t>(length));
    }
    name = nameOrData;
    return ByteSource::openFile(name);
}

} // namespace

float FSOUND_GetVersion()
{
    return 3.75f;
}

bool FSOUND_SetHWND(void*)
{
    return true;
}

bool FSOUND_SetMixer(int)
{
    return true;
}

bool FSOUND_SetOutput(int output)
{
    if (output != FSOUND_OUTPUT_WINMM && output != FSOUND_OUTPUT_DSOUND)
        return fail(FSOUND_ERR_OUTPUT);
    std::lock_guard lock(s_lifecycle);
    s_outputKind = output;
    return true;
}

int FSOUND_GetNumDrivers()
{
    std::lock_guard lock(s_lifecycle);
    return chosenOutput().deviceCount();
}

int FSOUND_GetDriver()
{
    return 0;
}

bool FSOUND_GetDriverCaps(int driver, unsigned int* caps)
{
    // Only driver 0 exists here, the one FSOUND_GetDriver reports.
    if (driver != 0 || !caps)
        return fail(FSOUND_ERR_INVALID_PARAM);
    *caps = 0;
    return true;
}

bool FSOUND_Init(int mixRate, int channels, unsigned int)
{
    std::lock_guard lock(s_lifecycle);
    // A repeated call restarts everything: the old output must stop before the mixer it reads from
    // is closed and reopened.
    if (s_running) {
        s_running->stop();
        s_running = nullptr;
    }
    mixer().close();
    if (!mixer().open(mixRate, channels))
        return fail(FSOUND_ERR_INVALID_PARAM);
    SoundOutput& output = chosenOutput();
    if (!output.start(mixer())) {
        // Closes the mixer again so that a failed start does not leave it open with no output
        // behind it.
        mixer().close();
        return fail(FSOUND_ERR_INIT);
    }
    // Set only after start() succeeded, so stop() is never called on an output that failed to
    // start.
    s_running = &output;
    s_error.store(FSOUND_ERR_NONE, std::memory_order_relaxed);
    return true;
}

void FSOUND_SetPanSeperation(float separation)
{
    mixer().setPanSeparation(separation);
}

int FSOUND_GetError()
{
    return s_error.load(std::memory_order_relaxed);
}

void FSOUND_Close()
{
    std::lock_guard lock(s_lifecycle);
    // The output stops first, so its thread is out of the mixer before the sounds go. A second
    // call finds s_running null and skips this step.
    if (s_running) {
        s_running->stop();
        s_running = nullptr;
    }
    mixer().close();
}

int FSOUND_GetOutputRate()
{
    return mixer().outputRate();
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int, const char* nameOrData, unsigned int mode, int offset, int length)
{
    if (!mixer().isOpen()) {
        fail(FSOUND_ERR_UNINITIALIZED);
        return nullptr;
    }
    std::string name;
    std::unique_ptr<ByteSource> source = sourceFor(nameOrData, mode, offset, length, name);
    if (!source) {
        fail(FSOUND_ERR_FILE_NOTFOUND);
        return nullptr;
    }
    // Mode bits combine: 0x8002 is FSOUND_LOADMEMORY with FSOUND_LOOP_NORMAL, so the block is read
    // from memory and loops. Id 0 means failure.
    const uint32_t id = mixer().loadSample(std::move(source), name, (mode & FSOUND_LOOP_NORMAL) != 0);
    if (!id) {
        fail(FSOUND_ERR_FILE_FORMAT);
        return nullptr;
    }
    return handleOf<FSOUND_SAMPLE>(id);
}

bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned int mode)
{
    // The right side runs only when the mixer refuses, so success leaves the recorded error as it
    // was.
    return mixer().setSampleLoop(idOf(sample), (mode & FSOUND_LOOP_NORMAL) != 0) || fail(FSOUND_ERR_INVALID_PARAM);
}

unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample)
{
    return mixer().sampleLength(idOf(sample));
}

bool FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* rate, int* volume, int* pan, int* priority)
{
    const int32_t sampleRate = mixer().sampleRate(idOf(sample));
    // The rate doubles as the test for a valid sample. On failure none of the outputs is written.
    if (sampleRate <= 0)
        return fail(FSOUND_ERR_INVALID_PARAM);
    if (rate)
        *rate = sampleRate;
    if (volume)
        *volume = 255;
    if (pan)
        *pan = 128;
    if (priority)
        *priority = 0;
    return true;
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample)
{
    mixer().freeSample(idOf(sample));
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample)
{
    return FSOUND_PlaySoundEx(channel, sample, nullptr, false);
}

int FSOUND_PlaySoundEx(int channel, FSOUND_SAMPLE* sample, void*, bool startPaused)
{
    const int32_t handle = mixer().playSample(channel, idOf(sample), startPaused);
    if (handle < 0)
        fail(FSOUND_ERR_CHANNEL);
    return handle;
}

bool FSOUND_SetVolume(int channel, int volume)
{
    return mixer().setVolume(channel, volume, false) || fail(FSOUND_ERR_CHANNEL);
}

bool FSOUND_SetVolumeAbsolute(int channel, int volume)
{
    // The last argument is what separates this from FSOUND_SetVolume: true leaves the effects
    // master volume out.
    return mixer().setVolume(channel, volume, true) || fail(FSOUND_ERR_CHANNEL);
}

bool FSOUND_SetPan(int channel, int pan)
{
    return mixer().setPan(channel, pan) || fail(FSOUND_ERR_CHANNEL);
}

bool FSOUND_SetPaused(int channel, bool paused)
{
    return mixer().setPaused(channel, paused) || fail(FSOUND_ERR_CHANNEL);
}

bool FSOUND_StopSound(int channel)
{
    return mixer().stopChannel(channel) || fail(FSOUND_ERR_CHANNEL);
}

bool FSOUND_SetSFXMasterVolume(int volume)
{
    if (!mixer().isOpen())
        return fail(FSOUND_ERR_UNINITIALIZED);
    mixer().setMasterVolume(volume);
    return true;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* nameOrData, unsigned int mode, int offset, int length)
{
    if (!mixer().isOpen()) {
        fail(FSOUND_ERR_UNINITIALIZED);
        return nullptr;
    }
    std::string name;
    std::unique_ptr<ByteSource> source = sourceFor(nameOrData, mode, offset, length, name);
    if (!source) {
        fail(FSOUND_ERR_FILE_NOTFOUND);
        return nullptr;
    }
    const uint32_t id = mixer().openStream(std::move(source), name, (mode & FSOUND_LOOP_NORMAL) != 0);
    if (!id) {
        fail(FSOUND_ERR_FILE_FORMAT);
        return nullptr;
    }
    return handleOf<FSOUND_STREAM>(id);
}

FSOUND_SYNCPOINT* FSOUND_Stream_AddSyncPoint(FSOUND_STREAM* stream, unsigned int frame, const char* name)
{
    // A null name is allowed and passed on as an empty one.
    const uint32_t id = mixer().addSyncPoint(idOf(stream), frame, name ? name : "");
    if (!id) {
        fail(FSOUND_ERR_INVALID_PARAM);
        return nullptr;
    }
    return handleOf<FSOUND_SYNCPOINT>(id);
}

bool FSOUND_Stream_SetPosition(FSOUND_STREAM* stream, unsigned int frame)
{
    return mixer().setStreamPosition(idOf(stream), frame) || fail(FSOUND_ERR_INVALID_PARAM);
}

unsigned int FSOUND_Stream_GetPosition(FSOUND_STREAM* stream)
{
    return mixer().streamPosition(idOf(stream));
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream)
{
    const int32_t handle = mixer().playStream(channel, idOf(stream));
    if (handle < 0)
        fail(FSOUND_ERR_CHANNEL);
    return handle;
}

bool FSOUND_Stream_Stop(FSOUND_STREAM* stream)
{
    return mixer().stopStream(idOf(stream)) || fail(FSOUND_ERR_INVALID_PARAM);
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream)
{
    return mixer().closeStream(idOf(stream)) || fail(FSOUND_ERR_INVALID_PARAM);
}

void setSoundOutputOverride(SoundOutput* output)
{
    // The lock protects the pointer only; an output already running stays in s_running until the
    // next FSOUND_Init or FSOUND_Close.
    std::lock_guard lock(s_lifecycle);
    s_override = output;
}

} // namespace tessaly2::platform
