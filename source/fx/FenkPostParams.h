#pragma once

// The per-block record of every POST parameter (compressor, EQ output, image,
// limiter), read once per block on the audio thread by the POST stages. The
// caller fills it from the parameter state (and modulation) at block start;
// the constructor gives the parameters' defaults.

namespace fenkpost
{
enum PostStage : int
{
    stageComp = 0,
    stageEq = 1,
    stageImage = 2,
    stageLimit = 3
};

// The three stages that live in the chain (the limiter is separate).
constexpr int kChainStages = 3;

enum LimiterStyle : int
{
    limiterClean = 0,
    limiterPunch = 1,
    limiterClip = 2
};

struct PostParams
{
    float compDepth = 0.5f;       // 0..1
    float compTime = 1.0f;        // 0.1..10, scales attack and release
    float compIn = 0.0f;          // dB, -24..24
    float compOut = 0.0f;         // dB, -24..24
    float compLow = 0.0f;         // dB, -12..12
    float compMid = 0.0f;         // dB, -12..12
    float compHigh = 0.0f;        // dB, -12..12
    float compMix = 1.0f;         // 0..1
    float compXlo = 90.0f;        // Hz, 40..400
    float compXhi = 2500.0f;      // Hz, 1000..8000
    float eqOut = 0.0f;           // dB, -24..24
    float imgWidth = 1.0f;        // 0..2
    float imgSpace = 0.0f;        // 0..1
    float imgBassMono = 0.0f;     // Hz, 0..500, below 40 off
    float limDrive = 0.0f;        // dB, 0..24
    float limCeiling = -0.3f;     // dB, -12..0
    float limRelease = 80.0f;     // ms, 1..1000
    float limLink = 1.0f;         // 0..1
    int limStyle = limiterClean;  // LimiterStyle
    bool limAuto = true;
    bool limTruePeak = true;
};
} // namespace fenkpost
