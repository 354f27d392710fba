/*
 * Builds and configures one dynamics band: four gain units, cached drive and make-up gains, and
 * the follower settings fanned out to all eight envelope followers. The constructor runs the
 * setters in sequence, and some of them depend on fields it set earlier. Each setter writes a
 * value into the units or followers, and the band's processSample reads them later. prepare must
 * run before processing: it prepares the units, fixes each unit's mode and direction, then resets
 * them.
 */
#include "dsp/DynamicsBand.h"

#include <limits>

namespace
{
// NaN compares unequal to every value, so the first setDrive and setMakeup calls never take their
// early return and always compute the gains.
constexpr double notYetSet = std::numeric_limits<double>::quiet_NaN();
} // namespace

DynamicsBand::DynamicsBand()
    : negMix (notYetSet),
      mix (notYetSet),
      driveDB (notYetSet),
      makeupDB (notYetSet),
      driveGain (notYetSet),
      inverseDriveGain (notYetSet),
      makeupGain (notYetSet)
{
    setDrive (0.0);
    // Gives units[0] a threshold of -100 dB and units[1], units[2] and units[3] 0 dB.
    setThresholds (-100.0, 0.0, 0.0);
    setSlew (0.5);

    setTransientTime (0.125);

    setAttackTime (10.0);
    setReleaseTime (100.0);
    setAdaptability (2.0);

    for (auto& unit : units)
    {
        unit.lowFollower.detectionPower = 0.5;
        unit.highFollower.detectionPower = 4.0;
    }

    for (auto& unit : units)
        unit.responsePower = 0.5;

    negMix = 0.4;

    forEachFollower ([] (EnvelopeFollower& follower)
    {
        follower.lowOffset = 1.0;
        follower.highOffset = 0.0;
    });

    // With r = 2, units[0] gets ratio 4, units[1] gets 2, and both negators get -1.
    setRatio (2.0);

    for (auto& unit : units)
        unit.variMu = 1.0;

    setKnee (18.0);
    setSmoothTime (3.0);
    setSagTime (512.0);
    setMakeup (0.0);
    mix = 1.0;
}

//==============================================================================
void DynamicsBand::setThresholds (double lowerDB, double thresholdDB, double negatorThresholdDB)
{
    units[0].setThreshold (lowerDB);
    units[1].setThreshold (thresholdDB);
    units[2].setThreshold (negatorThresholdDB);
    units[3].setThreshold (thresholdDB);
}

void DynamicsBand::setRatio (double r)
{
    units[0].setRatio (r + r);
    units[1].setRatio (r);
    units[2].setRatio (-1.0);
    units[3].setRatio (-1.0);
}

void DynamicsBand::setKnee (double k)
{
    for (auto& unit : units)
        unit.setKnee (k);
}

void DynamicsBand::setSmoothTime (double ms)
{
    for (auto& unit : units)
        unit.setSmoothTime (ms);
}

void DynamicsBand::setSagTime (double ms)
{
    for (auto& unit : units)
        unit.setSagTime (ms);
}

void DynamicsBand::setTransientTime (double ms)
{
    for (auto& unit : units)
        unit.setTransientTime (ms);
}

void DynamicsBand::setAdaptability (double adaptability)
{
    // Adaptability is clamped to at least 1: 0.5 becomes 1.0, while 2.0 stays 2.0.
    const auto maximum = adaptability > 1.0 ? adaptability : 1.0;
    forEachFollower ([maximum] (EnvelopeFollower& follower) { follower.setAdaptability (maximum); });
}

void DynamicsBand::setSlew (double slew)
{
    forEachFollower ([slew] (EnvelopeFollower& follower) { follower.setSlew (slew); });
}

void DynamicsBand::setAttackTime (double ms)
{
    forEachFollower ([ms] (EnvelopeFollower& follower) { follower.setAttackTime (ms); });
}

void DynamicsBand::setReleaseTime (double ms)
{
    forEachFollower ([ms] (EnvelopeFollower& follower) { follower.setReleaseTime (ms); });
}

void DynamicsBand::setDrive (double dB)
{
    // The exact comparison skips recomputing exp when the value is unchanged.
    if (dB == driveDB)
        return;

    driveDB = dB;
    driveGain = std::exp (dB * quenfold::decibelsToLog);
    // The reciprocal is cached so mixOutput removes the drive with a multiply.
    inverseDriveGain = 1.0 / driveGain;
}

void DynamicsBand::setMakeup (double dB)
{
    if (dB == makeupDB)
        return;

    makeupDB = dB;
    makeupGain = std::exp (dB * quenfold::decibelsToLog);
}

//==============================================================================
void DynamicsBand::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto& unit : units)
        unit.prepare (spec);

    // Only units[0] is upward, with direction -1; every later unit is downward with direction +1.
    units[0].mode = DynamicsUnit::upwardMode;
    units[0].direction = -1.0;

    for (size_t i = 1; i < units.size(); ++i)
    {
        units[i].mode = DynamicsUnit::downwardMode;
        units[i].direction = 1.0;
    }

    // reset runs after the modes are set, so the units start from cleared state in their final
    // configuration.
    reset();
}

void DynamicsBand::reset() noexcept
{
    for (auto& unit : units)
        unit.reset();
}
