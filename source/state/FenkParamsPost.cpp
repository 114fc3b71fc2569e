// The POST chain: compressor and EQ output (after the rack mix), then the
// stereo image and the limiter (after PLAY's main run).
#include "state/FenkParamSpec.h"
#include "state/FenkValueText.h"

namespace fenkparams
{
using namespace fenktext;

// X-LO ends at 400 Hz and X-HI starts at 1000, so the low one stays at least 600 Hz below the high
// one at any setting. Widening either range until they meet would lose that guarantee.
SpecList postCompEqParams()
{
    // TIME is a multiplier with 1.0 as both centre and default, reaching a factor of ten either
    // way.
    return {
        unit ("postComp_depth", "POST COMP DEPTH", 0.5f),
        real ("postComp_time", "POST COMP TIME", centred (0.1f, 10.0f, 1.0f), 1.0f, formatMultiplier, parseMultiplier),
        gain ("postComp_in", "POST COMP IN", 0.0f),
        gain ("postComp_out", "POST COMP OUT", 0.0f),
        real ("postComp_low", "POST COMP LOW", linear (-12.0f, 12.0f, 0.01f), 0.0f, formatSignedDb),
        real ("postComp_mid", "POST COMP MID", linear (-12.0f, 12.0f, 0.01f), 0.0f, formatSignedDb),
        real ("postComp_high", "POST COMP HIGH", linear (-12.0f, 12.0f, 0.01f), 0.0f, formatSignedDb),
        unit ("postComp_mix", "POST COMP MIX", 1.0f),
        real ("postComp_xlo", "POST COMP X-LO", centred (40.0f, 400.0f, 90.0f), 90.0f, formatWholeHz),
        real ("postComp_xhi", "POST COMP X-HI", centred (1000.0f, 8000.0f, 2500.0f), 2500.0f, formatWholeHz),
        gain ("postEq_out", "POST EQ OUT", 0.0f),
    };
}

// WIDTH is a fraction shown as a percentage: 1.0 is 100 % and the top, 2.0, is 200 %.
SpecList postImageLimitParams()
{
    // CEILING is in dB and cannot go above 0; its default of -0.3 is an amplitude of about 0.966.
    // RELEASE has a centre value of 100 but defaults to 80, so the two numbers are changed
    // separately.
    return {
        real ("postImg_width", "POST IMAGE WIDTH", linear (0.0f, 2.0f, 0.001f), 1.0f, formatPercent, parsePercent),
        real ("postImg_bassmono", "POST IMAGE BASS MONO", bassMono(), 0.0f, formatBassMono, parseBassMono),
        real ("postImg_space", "POST IMAGE SPACE", linear (0.0f, 1.0f, 0.001f), 0.0f, formatPercent, parsePercent),
        real ("postLim_drive", "POST LIMIT DRIVE", linear (0.0f, 24.0f, 0.01f), 0.0f, formatSignedDb),
        real ("postLim_ceiling", "POST LIMIT CEILING", linear (-12.0f, 0.0f, 0.01f), -0.3f, formatSignedDb),
        real ("postLim_release", "POST LIMIT RELEASE", centred (1.0f, 1000.0f, 100.0f, 0.1f), 80.0f,
              formatLimiterRelease, parseLimiterRelease),
        real ("postLim_link", "POST LIMIT LINK", linear (0.0f, 1.0f, 0.001f), 1.0f, formatPercent, parsePercent),
        choice ("postLim_style", "POST LIMIT STYLE", { "CLEAN", "PUNCH", "CLIP" }, 0),
        toggle ("postLim_auto", "POST LIMIT AUTO", true),
        toggle ("postLim_tp", "POST LIMIT TRUE PEAK", true),
    };
}
} // namespace fenkparams
