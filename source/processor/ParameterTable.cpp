/*
 * Holds the six parameter groups and the 48 parameter rows in the order the host lists them, plus
 * a lookup of a row by its id. Each row gives an id, a display name, a group id, a range kind,
 * start, end and default values, and a text kind. The group ids in the rows must match the ids in
 * parameterGroups, except for liveMode, whose nullptr group places it on its own after the groups.
 * findParameterDefinition searches the table front to back.
 */
#include "processor/ParameterTable.h"

#include <cstring>

namespace
{
// These short aliases keep each table row on one line; they exist only inside this file.
constexpr auto lin = ParameterRange::linear;
constexpr auto lg = ParameterRange::logarithmic;
constexpr auto rlg = ParameterRange::reverseLogarithmic;
// Rows of this kind use 0.25 and 4 as start and end, the first and last of the five allowed
// powers.
constexpr auto pw = ParameterRange::detectionPowers;
// Every switch row spans 0 to 1, and all but width-style rows default to 0, the off side.
constexpr auto sw = ParameterRange::onOff;
using T = ParameterText;
} // namespace

// The order here is the order the host shows the groups; a row's groupId must be one of these ids,
// or nullptr.
const std::array<ParameterGroupDefinition, 6> parameterGroups { {
    { "fxloop", "fx loop" },
    { "stereo", "stereo" },
    { "filter", "filter" },
    { "eq", "eq" },
    { "dyn", "dynamics" },
    { "master", "master" },
} };

// Ranges of the discrete detection powers run from the first to the last allowed value.
const std::array<ParameterDefinition, 48> parameterTable { {
    { "fxLoopMix", "fxloop", "fxloop", lin, 0.0f, 1.0f, 0.0f, T::percent },
    { "fxLoopSendDB", "send", "fxloop", lin, -24.0f, 24.0f, 0.0f, T::decibels },
    { "fxLoopReturnDB", "return", "fxloop", lin, -24.0f, 24.0f, 0.0f, T::decibels },
    { "fxLoopPosition", "position", "fxloop", sw, 0.0f, 1.0f, 0.0f, T::fxLoopPosition },
    { "width", "width", "stereo", lin, 0.0f, 1.0f, 1.0f, T::percent },
    { "pan", "pan", "stereo", lin, 0.0f, 1.0f, 0.5f, T::pan },
    { "stereoOrder", "order", "stereo", sw, 0.0f, 1.0f, 0.0f, T::stereoOrder },
    { "hpFreq", "hp", "filter", lg, 20.0f, 20000.0f, 20.0f, T::frequency },
    { "hpQ", "hp q", "filter", lg, 0.7f, 22.4f, 0.7f, T::q },
    { "lpFreq", "lp", "filter", lg, 20.0f, 20000.0f, 20000.0f, T::frequency },
    { "lpQ", "lp q", "filter", lg, 0.7f, 22.4f, 0.7f, T::q },
    { "eqFreq", "eq", "eq", lg, 20.0f, 20000.0f, 1400.0f, T::frequency },
    { "eqQ", "eq q", "eq", lg, 0.3f, 4.0f, 0.6f, T::q },
    { "eqPeakDB", "eq peak", "eq", lin, -18.0f, 18.0f, 0.0f, T::decibels },
    { "eqTiltDB", "eq tilt", "eq", lin, -18.0f, 18.0f, 0.0f, T::decibels },
    { "eqPosition", "eq pos", "eq", lin, 0.0f, 1.0f, 0.5f, T::eqPosition },
    { "dynBandLink", "band link", "dyn", lin, 0.0f, 1.0f, 0.0f, T::percent },
    { "dynStereoLink", "stereo link", "dyn", lin, 0.0f, 1.0f, 0.0f, T::percent },
    { "dynDriveDB", "drive", "dyn", lin, -18.0f, 18.0f, 0.0f, T::decibels },
    { "dynThreshold", "thrsh", "dyn", lin, -42.0f, -1.0f, -18.0f, T::decibels },
    { "dynLowerThreshold", "thrsh low", "dyn", lin, 0.0f, 1.0f, 0.0f, T::lowerThreshold },
    { "dynThreshold2", "+ negator", "dyn", lin, 0.0f, 1.0f, 0.6f, T::negatorThreshold },
    { "dynNegMix", "|| negator", "dyn", lin, 0.0f, 1.0f, 0.4f, T::negatorMix },
    { "dynRatio", "ratio", "dyn", lg, 1.0f, 16.0f, 2.0f, T::ratio },
    { "dynVariMuMult", "vari-mu", "dyn", lin, 1.0f, 8.0f, 1.0f, T::multiplier },
    { "dynTransientTime", "transient", "dyn", lg, 0.015625f, 16.0f, 0.125f, T::transientTime },
    { "dynAttackTime", "attack", "dyn", lg, 0.125f, 4096.0f, 10.0f, T::bandTimes },
    { "dynReleaseTime", "release", "dyn", lg, 0.125f, 4096.0f, 100.0f, T::bandTimes },
    { "dynSlew", "slew", "dyn", rlg, 0.0001f, 0.9999f, 0.5f, T::slew },
    { "dynCompensation", "compensation", "dyn", lin, 0.0f, 1.0f, 0.5f, T::percent },
    { "dynAdaptability", "adaptability", "dyn", lg, 1.0f, 16.0f, 2.0f, T::multiplier },
    { "dynCrossover1", "xover 1", "dyn", lg, 20.0f, 20000.0f, 100.0f, T::crossover },
    { "dynCrossover2", "xover 2", "dyn", lg, 20.0f, 20000.0f, 1400.0f, T::crossover },
    { "dynLowCompPower", "low-comp detection power", "dyn", pw, 0.25f, 4.0f, 0.5f, T::power },
    { "dynHighCompPower", "high-comp detection power", "dyn", pw, 0.25f, 4.0f, 4.0f, T::power },
    { "dynLowCompOffset", "low-comp offset", "dyn", lin, 0.0f, 1.0f, 1.0f, T::percent },
    { "dynHighCompOffset", "high-comp offset", "dyn", lin, 0.0f, 1.0f, 0.0f, T::percent },
    { "dynResponsePower", "response power", "dyn", pw, 0.25f, 4.0f, 0.5f, T::power },
    { "dynKneeDB", "knee", "dyn", lin, 0.0f, 42.0f, 18.0f, T::decibels },
    { "dynSmoothTime", "smooth", "dyn", lg, 1.0f, 128.0f, 3.0f, T::smoothTime },
    { "dynSagTime", "sag", "dyn", lg, 1.0f, 8192.0f, 512.0f, T::sagTime },
    { "dynMakeupDB", "makeup", "dyn", lin, -30.0f, 30.0f, 0.0f, T::decibels },
    { "dynMix", "mix", "dyn", lin, 0.0f, 1.0f, 1.0f, T::percent },
    { "filterAndDynByp", "eq + dyn", "master", sw, 0.0f, 1.0f, 0.0f, T::bypass },
    { "volumeLinear", "vol", "master", lin, 0.0f, 1.0f, 1.0f, T::gain },
    { "outputDB", "output", "master", lin, -30.0f, 30.0f, 0.0f, T::decibels },
    { "polarity", "polarity", "master", sw, 0.0f, 1.0f, 0.0f, T::polarity },
    { "liveMode", "live mode", nullptr, sw, 0.0f, 1.0f, 0.0f, T::onOff },
} };

// A linear strcmp over all 48 rows, so id must point to a zero-terminated string; if two rows
// shared an id, the earlier row would always win.
const ParameterDefinition* findParameterDefinition (const char* id) noexcept
{
    for (const auto& definition : parameterTable)
        if (std::strcmp (definition.id, id) == 0)
            return &definition;

    // Unknown ids reach here, so every caller has to check for nullptr before reading the row.
    return nullptr;
}
