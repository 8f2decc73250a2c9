#include "platform/SoundOutput.h"

#include "platform/FileSystem.h"

namespace tessaly2::platform {

namespace {

// Writes little-endian fields into a buffer sized in advance.
class ByteWriter {
public:
    explicit ByteWriter(uint8_t* out) : m_out(out) {}
    void le16(uint32_t value)
    {
        *m_out++ = static_cast<uint8_t>(value);
        *m_out++ = static_cast<uint8_t>(value >> 8);
    }
    void le32(uint32_t value)
    {
        le16(value & 0xFFFF);
        le16(value >> 16);
    }
    void tag(const char* text)
    {
        for (int i = 0; i < 4; ++i)
            *m_out++ = static_cast<uint8_t>(text[i]);
    }

private:
    uint8_t* m_out;
};

} // namespace

std::vector<uint8_t> wavFileBytes(const int16_t* samples, size_t count, int32_t channels, int32_t rate)
{
    const uint32_t dataSize = static_cast<uint32_t>(count * 2);
    const uint32_t align = static_cast<uint32_t>(channels * 2);
    std::vector<uint8_t> bytes(44 + static_cast<size_t>(dataSize));
    ByteWriter out(bytes.data());
    out.tag("RIFF");
    out.le32(36 + dataSize);
    out.tag("WAVE");
    out.tag("fmt ");
    out.le32(16);
    out.le16(1);
    out.le16(static_cast<uint32_t>(channels));
    out.le32(static_cast<uint32_t>(rate));
    out.le32(static_cast<uint32_t>(rate) * align);
    out.le16(align);
    out.le16(16);
    out.tag("data");
    out.le32(dataSize);
    for (size_t i = 0; i < count; ++i)
        out.le16(static_cast<uint16_t>(samples[i]));
    return bytes;
}

NullSoundOutput::~NullSoundOutput()
{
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
