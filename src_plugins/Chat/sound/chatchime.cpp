// Writes the chat's arrival sound: two short falling tones, 16-bit mono PCM.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Samples a second, used for both the tone lengths and the header's rate fields, so the two cannot
// drift apart.
constexpr int kRate = 22050;

void Tone(std::vector<int16_t> &samples, double frequency, double seconds)
{
    // The fraction of a sample is dropped: 0.25 s gives 5512.5, so 5512 samples.
    const int count = static_cast<int>(kRate * seconds);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        // The fade runs from 1 to about e^-6, or 0.0025, over a tone of any length, so each tone
        // ends near silence and does not click.
        const double fade = std::exp(-6.0 * t / seconds);
        samples.push_back(static_cast<int16_t>(12000.0 * fade * std::sin(2.0 * M_PI * frequency * t)));
    }
}

void Put32(std::FILE *file, uint32_t value)
{
    // The low byte goes first, as WAV wants it, whatever the byte order of the machine.
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

void Put16(std::FILE *file, uint16_t value)
{
    const unsigned char bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    std::fwrite(bytes, 1, 2, file);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::vector<int16_t> samples;
    Tone(samples, 1318.5, 0.12);
    Tone(samples, 987.8, 0.25);
    std::FILE *file = std::fopen(argv[1], "wb");
    if (!file)
        return 1;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, file);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header, 36 in all, plus the samples.
    Put32(file, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    Put32(file, 16);
    Put16(file, 1);            // PCM
    Put16(file, 1);            // mono
    Put32(file, kRate);
    Put32(file, kRate * 2);    // bytes a second
    Put16(file, 2);            // bytes a frame
    Put16(file, 16);           // bits a sample
    std::fwrite("data", 1, 4, file);
    Put32(file, dataBytes);
    for (int16_t sample : samples)
        Put16(file, uint16_t(sample));
    // Closing flushes the buffered bytes, so a failure there also ends with exit code 1.
    return std::fclose(file) == 0 ? 0 : 1;
}
