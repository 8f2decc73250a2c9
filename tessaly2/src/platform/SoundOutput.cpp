/*
 * Builds WAV files in memory and implements the output that mixes on request. start() attaches
 * this object to a mixer as its event sink, render() pulls sound from that mixer, and stop()
 * detaches it. m_lock guards the shared state but is released around calls into the mixer, which
 * reports events back through onSoundEvent().
 */
#include "platform/SoundOutput.h"

#include "platform/FileSystem.h"
#include "platform/LittleEndian.h"

namespace tessaly2::platform {


std::vector<uint8_t> wavFileBytes(const int16_t* samples, size_t count, int32_t channels, int32_t rate)
{
    // `count` is the number of single values, not frames. Two stereo frames are 4 values, so 8
    // data bytes, a RIFF size of 44 and a file of 52 bytes.
    const uint32_t dataSize = static_cast<uint32_t>(count * 2);
    const uint32_t align = static_cast<uint32_t>(channels * 2);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + static_cast<size_t>(dataSize));
    appendTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes.
    appendLe32(bytes, 36 + dataSize);
    appendTag(bytes, "WAVE");
    appendTag(bytes, "fmt ");
    appendLe32(bytes, 16);
    appendLe16(bytes, 1);
    appendLe16(bytes, static_cast<uint32_t>(channels));
    appendLe32(bytes, static_cast<uint32_t>(rate));
    appendLe32(bytes, static_cast<uint32_t>(rate) * align);
    appendLe16(bytes, align);
    appendLe16(bytes, 16);
    appendTag(bytes, "data");
    appendLe32(bytes, dataSize);
    for (size_t i = 0; i < count; ++i)
        appendLe16(bytes, static_cast<uint16_t>(samples[i]));
    return bytes;
}

NullSoundOutput::~NullSoundOutput()
{
    // The mixer must not keep a pointer to a destroyed sink; a mixer still attached must therefore
    // be alive here.
    stop();
}

void NullSoundOutput::setAvailable(bool available)
{
    std::lock_guard lock(m_lock);
    m_available = available;
}

void NullSoundOutput::setCapturing(bool capturing)
{
    std::lock_guard lock(m_lock);
    m_capturing = capturing;
}

int32_t NullSoundOutput::deviceCount()
{
    std::lock_guard lock(m_lock);
    return m_available ? 1 : 0;
}

bool NullSoundOutput::start(Mixer& mixer)
{
    // Never the mixer's lock inside ours: the mixer reports to us under its own.
    const int32_t rate = mixer.outputRate();
    {
        std::lock_guard lock(m_lock);
        if (!m_available)
            return false;
        m_mixer = &mixer;
        m_rate = rate;
    }
    mixer.setEventSink(this);
    return true;
}

void NullSoundOutput::stop()
{
    // The pointer is taken and cleared under the lock, so a second stop() does nothing.
    Mixer* mixer = nullptr;
    {
        std::lock_guard lock(m_lock);
        mixer = m_mixer;
        m_mixer = nullptr;
    }
    if (mixer)
        mixer->setEventSink(nullptr);
}

std::vector<int16_t> NullSoundOutput::render(size_t frames)
{
    std::vector<int16_t> out(frames * 2, 0);
    std::unique_lock lock(m_lock);
    Mixer* mixer = m_mixer;
    // Mixing can call onSoundEvent(), which takes the same lock; std::mutex is not recursive, so
    // holding it here would deadlock.
    lock.unlock();
    if (mixer)
        mixer->render(out.data(), frames);
    lock.lock();
    if (m_capturing)
        m_mixed.insert(m_mixed.end(), out.begin(), out.end());
    return out;
}

std::vector<int16_t> NullSoundOutput::mixed() const
{
    std::lock_guard lock(m_lock);
    return m_mixed;
}

std::vector<SoundEvent> NullSoundOutput::events() const
{
    std::lock_guard lock(m_lock);
    return m_events;
}

void NullSoundOutput::clearEvents()
{
    std::lock_guard lock(m_lock);
    m_events.clear();
}

bool NullSoundOutput::writeWav(const std::string& path) const
{
    std::vector<uint8_t> bytes;
    {
        std::lock_guard lock(m_lock);
        // stop() leaves m_rate alone, so a capture can still be written afterwards; 44100 stands
        // in before the first start.
        bytes = wavFileBytes(m_mixed.data(), m_mixed.size(), 2, m_rate > 0 ? m_rate : 44100);
    }
    return writeFileReplacing(path, bytes.data(), bytes.size());
}

void NullSoundOutput::onSoundEvent(const SoundEvent& event)
{
    std::lock_guard lock(m_lock);
    m_events.push_back(event);
}

} // namespace tessaly2::platform
