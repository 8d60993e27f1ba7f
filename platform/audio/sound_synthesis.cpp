#include "platform/audio/sound_synthesis.h"

// Requirements:
// - Every clip starts and ends at silence and every note has an attack and a release of its own, so nothing
//   clicks when a clip starts, stops or is restarted.
// - The music is written into a ring: a note that rings past the end of the piece goes on at its start, so the
//   loop has no seam.
// - Synthesis is deterministic: the noise comes from a fixed-seed generator.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/audio/audio_clip.h"

namespace platform {
namespace {

constexpr float RATE = static_cast<float>(AudioClip::SAMPLE_RATE);
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

class Noise {
public:
    float Next()
    {
        _state = _state * 1664525u + 1013904223u;
        return static_cast<float>(_state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }

private:
    std::uint32_t _state = 0x1234567u;
};

// Where samples go: plainly, or around a ring for a loop.
struct Target {
    std::vector<float>& out;
    bool ring = false;

    void Add(long index, float value) const
    {
        const long n = static_cast<long>(out.size());
        if (ring)
            out[static_cast<std::size_t>(((index % n) + n) % n)] += value;
        else if (index >= 0 && index < n)
            out[static_cast<std::size_t>(index)] += value;
    }
};

// An envelope with a linear attack, an exponential decay while held, and a smooth release after `hold`.
struct Envelope {
    float attack = 0.005f;
    float decay = 1e9f;  // time constant of the fall while held
    float hold = 0.2f;
    float release = 0.05f;

    float Length() const { return hold + release; }
    float At(float t) const
    {
        if (t < 0.0f)
            return 0.0f;
        float level = t < attack ? t / attack : 1.0f;
        level *= std::exp(-std::min(t, hold) / decay);
        if (t > hold) {
            const float r = (t - hold) / release;
            if (r >= 1.0f)
                return 0.0f;
            // Raised cosine: no corner at either end.
            level *= 0.5f * (1.0f + std::cos(r * std::numbers::pi_v<float>));
        }
        return level;
    }
};

// A tone of harmonics (amplitudes of f, 2f, 3f...) with optional vibrato and a pitch glide to `glideTo` Hz.
struct Tone {
    float frequency = 440.0f;
    float glideTo = 0.0f;
    float amplitude = 0.2f;
    std::vector<float> harmonics{1.0f};
    float vibratoDepth = 0.0f;  // fraction of the frequency
    float detune = 0.0f;        // a second voice this much higher (fraction), for a chorus
    Envelope envelope;

    void Render(const Target& target, float start) const
    {
        const long first = static_cast<long>(std::lround(start * RATE));
        const long count = static_cast<long>(envelope.Length() * RATE);
        float phase = 0.0f, phase2 = 0.0f;
        const float length = envelope.Length();
        for (long i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / RATE;
            float f = frequency;
            if (glideTo > 0.0f)
                f = frequency * std::pow(glideTo / frequency, std::min(1.0f, t / length));
            if (vibratoDepth > 0.0f)
                f *= 1.0f + vibratoDepth * std::min(1.0f, t / 0.3f) * std::sin(TWO_PI * 5.0f * t);
            phase += TWO_PI * f / RATE;
            phase2 += TWO_PI * f * (1.0f + detune) / RATE;
            float v = 0.0f;
            for (std::size_t h = 0; h < harmonics.size(); ++h) {
                const float k = static_cast<float>(h + 1);
                v += harmonics[h] * std::sin(phase * k);
                if (detune > 0.0f)
                    v += harmonics[h] * std::sin(phase2 * k);
            }
            target.Add(first + i, v * amplitude * envelope.At(t));
        }
    }
};

// Noise through a one-pole low-pass whose cut-off glides from `fromHz` to `toHz`, with a high-pass after it
// when `highPass` is set.
void NoiseBurst(const Target& target, float start, Envelope envelope, float amplitude, float fromHz, float toHz,
    bool highPass = false)
{
    Noise noise;
    const long first = static_cast<long>(std::lround(start * RATE));
    const long count = static_cast<long>(envelope.Length() * RATE);
    float low = 0.0f, previous = 0.0f;
    for (long i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / RATE;
        const float cutoff = fromHz * std::pow(toHz / fromHz, t / envelope.Length());
        const float a = 1.0f - std::exp(-TWO_PI * cutoff / RATE);
        low += a * (noise.Next() - low);
        float v = low;
        if (highPass) {
            v = low - previous;
            previous = low;
        }
        target.Add(first + i, v * amplitude * envelope.At(t));
    }
}

// Scales to a peak of `peak` and fades the last milliseconds, so a clip never ends on a step.
void Finish(std::vector<float>& out, float peak, bool fadeEnd = true)
{
    float highest = 0.0f;
    for (float v : out)
        highest = std::max(highest, std::abs(v));
    if (highest > 0.0f)
        for (float& v : out)
            v *= peak / highest;
    if (!fadeEnd)
        return;
    const std::size_t fade = std::min<std::size_t>(out.size(), static_cast<std::size_t>(0.01f * RATE));
    for (std::size_t i = 0; i < fade; ++i)
        out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

Envelope Pluck(float hold, float decay, float release = 0.05f) { return {0.004f, decay, hold, release}; }

// --- Effects ------------------------------------------------------------------------------------------------

void Coin(std::vector<float>& out)
{
    const Target t{out};
    const std::vector<float> bright{1.0f, 0.0f, 0.3f, 0.0f, 0.12f};
    Tone{Midi(83), 0, 0.5f, bright, 0, 0, Pluck(0.07f, 0.2f, 0.02f)}.Render(t, 0.0f);
    Tone{Midi(88), 0, 0.5f, bright, 0, 0, Pluck(0.2f, 0.12f, 0.08f)}.Render(t, 0.07f);
    Finish(out, 0.7f);
}

void BallFire(std::vector<float>& out)
{
    const Target t{out};
    NoiseBurst(t, 0.0f, {0.05f, 0.15f, 0.28f, 0.08f}, 1.0f, 3000.0f, 300.0f);
    Tone{160.0f, 60.0f, 0.5f, {1.0f, 0.2f}, 0, 0, Pluck(0.18f, 0.08f, 0.06f)}.Render(t, 0.0f);
    Finish(out, 0.75f);
}

void Win(std::vector<float>& out)
{
    const Target t{out};
    const std::vector<float> bell{1.0f, 0.35f, 0.15f, 0.05f};
    const float notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        Tone{Midi(notes[i]), 0, 0.3f, bell, last ? 0.004f : 0.0f, 0, Pluck(last ? 0.7f : 0.14f, 0.6f, 0.25f)}
            .Render(t, 0.12f * static_cast<float>(i));
    }
    // A soft chord under the last note.
    for (float n : {60.0f, 64.0f, 67.0f})
        Tone{Midi(n), 0, 0.12f, {1.0f, 0.3f}, 0, 0.003f, {0.08f, 2.0f, 0.65f, 0.3f}}.Render(t, 0.36f);
    Finish(out, 0.75f);
}

void Lose(std::vector<float>& out)
{
    const Target t{out};
    const std::vector<float> reed{1.0f, 0.45f, 0.3f, 0.12f};
    const float notes[] = {67, 66, 65, 64};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        Tone{Midi(notes[i]), 0, 0.3f, reed, last ? 0.012f : 0.0f, 0,
            {0.02f, 3.0f, last ? 0.55f : 0.2f, last ? 0.3f : 0.06f}}
            .Render(t, 0.26f * static_cast<float>(i));
    }
    Finish(out, 0.7f);
}

void Trap(std::vector<float>& out)
{
    const Target t{out};
    // Inharmonic partials ring like struck metal.
    const float partials[] = {410.0f, 1090.0f, 1530.0f, 2270.0f};
    for (int i = 0; i < 4; ++i)
        Tone{partials[i], 0, 0.25f / static_cast<float>(i + 1), {1.0f}, 0, 0,
            Pluck(0.3f, 0.08f + 0.04f * static_cast<float>(3 - i), 0.12f)}
            .Render(t, 0.0f);
    NoiseBurst(t, 0.0f, Pluck(0.02f, 0.01f, 0.02f), 0.6f, 5000.0f, 2000.0f);
    Finish(out, 0.7f);
}

// A gate grinding down into the snow, then two bright notes: the way on is open.
void GateOpen(std::vector<float>& out)
{
    const Target t{out};
    NoiseBurst(t, 0.0f, {0.08f, 0.9f, 0.9f, 0.3f}, 0.5f, 900.0f, 200.0f);
    Tone{110.0f, 70.0f, 0.35f, {1.0f, 0.4f, 0.2f}, 0, 0, {0.05f, 1.0f, 1.0f, 0.3f}}.Render(t, 0.0f);
    const std::vector<float> bell{1.0f, 0.35f, 0.15f};
    Tone{Midi(79), 0, 0.28f, bell, 0, 0, Pluck(0.25f, 0.3f, 0.15f)}.Render(t, 0.55f);
    Tone{Midi(84), 0, 0.3f, bell, 0.004f, 0, Pluck(0.5f, 0.5f, 0.25f)}.Render(t, 0.72f);
    Finish(out, 0.7f);
}

void BallHit(std::vector<float>& out)
{
    const Target t{out};
    Tone{120.0f, 55.0f, 0.6f, {1.0f, 0.25f}, 0, 0, Pluck(0.16f, 0.07f, 0.06f)}.Render(t, 0.0f);
    NoiseBurst(t, 0.0f, Pluck(0.03f, 0.015f, 0.03f), 0.8f, 1800.0f, 500.0f);
    Finish(out, 0.8f);
}

void GetHit(std::vector<float>& out)
{
    const Target t{out};
    Tone{330.0f, 150.0f, 0.4f, {1.0f, 0.0f, 0.33f, 0.0f, 0.2f}, 0, 0, {0.006f, 0.25f, 0.26f, 0.08f}}.Render(t, 0.0f);
    NoiseBurst(t, 0.0f, Pluck(0.05f, 0.03f, 0.04f), 0.5f, 2500.0f, 600.0f);
    Finish(out, 0.75f);
}

// --- Music --------------------------------------------------------------------------------------------------
//
// 120 beats a minute, 16 bars of four beats: 32 seconds. Four lines of four chords in C major, a soft pad, a
// plucked bass, a quiet arpeggio, a flute-like melody and a light kick and hat. The last bar is C, like the
// first, so the loop falls back home.

constexpr float BEAT = 0.5f;
constexpr float BAR = 4.0f * BEAT;
constexpr int BARS = 16;
constexpr float MUSIC_SECONDS = BAR * BARS;

struct Chord {
    float root;   // MIDI
    float notes[3];
};
constexpr Chord C{48, {60, 64, 67}};
constexpr Chord G{43, {55, 59, 62}};
constexpr Chord Am{45, {57, 60, 64}};
constexpr Chord F{41, {53, 57, 60}};
constexpr Chord PROGRESSION[BARS] = {C, G, Am, F, C, G, F, G, Am, F, C, G, F, G, C, C};

struct Note {
    float beat;    // in the bar
    float beats;   // length
    float pitch;   // MIDI
};
// One bar of melody per chord; an empty pitch ends the bar's list.
const std::vector<Note> MELODY[BARS] = {
    {{0, 1, 76}, {1, 1, 79}, {2, 0.5f, 81}, {2.5f, 0.5f, 79}, {3, 1, 76}},
    {{0, 1.5f, 74}, {1.5f, 0.5f, 76}, {2, 1, 74}, {3, 1, 67}},
    {{0, 1, 72}, {1, 1, 76}, {2, 1.5f, 81}, {3.5f, 0.5f, 79}},
    {{0, 1, 81}, {1, 0.5f, 79}, {1.5f, 0.5f, 77}, {2, 2, 76}},
    {{0, 1, 79}, {1, 1, 76}, {2, 1, 72}, {3, 1, 76}},
    {{0, 2, 74}, {2, 1, 79}, {3, 1, 74}},
    {{0, 1, 72}, {1, 1, 69}, {2, 1, 72}, {3, 1, 77}},
    {{0, 3, 74}},
    {{0, 1.5f, 81}, {1.5f, 0.5f, 79}, {2, 1, 76}, {3, 1, 72}},
    {{0, 1, 77}, {1, 1, 81}, {2, 1.5f, 84}, {3.5f, 0.5f, 81}},
    {{0, 1, 79}, {1, 0.5f, 76}, {1.5f, 0.5f, 79}, {2, 2, 84}},
    {{0, 1, 83}, {1, 1, 81}, {2, 1, 79}, {3, 1, 74}},
    {{0, 1, 81}, {1, 1, 77}, {2, 1, 72}, {3, 1, 77}},
    {{0, 1, 79}, {1, 1, 74}, {2, 1, 71}, {3, 1, 74}},
    {{0, 2, 76}, {2, 1, 74}, {3, 1, 72}},
    {{0, 3, 72}},
};

void Music(std::vector<float>& out)
{
    const Target ring{out, true};
    for (int bar = 0; bar < BARS; ++bar) {
        const float at = BAR * static_cast<float>(bar);
        const Chord& chord = PROGRESSION[bar];
        // Pad: slow in and out, with a slightly detuned second voice for warmth.
        for (float n : chord.notes)
            Tone{Midi(n), 0, 0.035f, {1.0f, 0.25f, 0.08f}, 0, 0.004f, {0.35f, 8.0f, BAR - 0.1f, 0.6f}}.Render(ring, at);
        // Bass on beats one and three; the fifth on three.
        Tone{Midi(chord.root), 0, 0.16f, {1.0f, 0.4f, 0.1f}, 0, 0, Pluck(0.85f, 0.5f, 0.12f)}.Render(ring, at);
        Tone{Midi(chord.root + 7), 0, 0.12f, {1.0f, 0.4f, 0.1f}, 0, 0, Pluck(0.85f, 0.5f, 0.12f)}
            .Render(ring, at + 2 * BEAT);
        // Arpeggio in eighths, an octave above the pad.
        const float arp[8] = {chord.notes[0], chord.notes[1], chord.notes[2], chord.notes[1] + 12,
            chord.notes[2], chord.notes[1], chord.notes[0] + 12, chord.notes[2]};
        for (int i = 0; i < 8; ++i)
            Tone{Midi(arp[i] + 12), 0, 0.025f, {1.0f, 0.2f}, 0, 0, Pluck(0.2f, 0.15f, 0.06f)}
                .Render(ring, at + BEAT * 0.5f * static_cast<float>(i));
        for (const Note& n : MELODY[bar])
            Tone{Midi(n.pitch), 0, 0.15f, {1.0f, 0.18f, 0.05f}, 0.004f, 0,
                {0.03f, 4.0f, n.beats * BEAT - 0.05f, 0.18f}}
                .Render(ring, at + n.beat * BEAT);
        // A soft kick on one and three, a hat on the off-beats.
        for (int beat : {0, 2})
            Tone{90.0f, 45.0f, 0.14f, {1.0f}, 0, 0, Pluck(0.1f, 0.05f, 0.05f)}.Render(ring, at + BEAT * beat);
        for (int i = 0; i < 4; ++i)
            NoiseBurst(ring, at + BEAT * (static_cast<float>(i) + 0.5f), Pluck(0.02f, 0.015f, 0.03f), 0.05f,
                9000.0f, 7000.0f, true);
    }
    Finish(out, 0.6f, false);
}

}  // namespace

const std::vector<SoundRecipe>& SoundRecipes()
{
    static const std::vector<SoundRecipe> recipes = {
        {"coin", 0.36f, Coin},
        {"ball_fire", 0.45f, BallFire},
        {"win", 1.4f, Win},
        {"lose", 1.7f, Lose},
        {"trap", 0.45f, Trap},
        {"gate_open", 1.5f, GateOpen},
        {"ball_hit", 0.25f, BallHit},
        {"get_hit", 0.36f, GetHit},
        {"music", MUSIC_SECONDS, Music},
    };
    return recipes;
}

}  // namespace platform
