#pragma once

#include "dsp/DynamicsUnit.h"

#include <array>

/** One band of the dynamics engine: four gain units, drive, a parallel negator
    mix, make-up and a dry/wet mix.

    units[0] is an upward stage below the lower threshold (ratio 2r), units[1]
    the main downward stage (ratio r), units[2] a serial negator at the negator
    threshold and units[3] a parallel negator at the main threshold (both
    ratio -1, so past their threshold the output falls as the input rises).
    The first three run in series; the fourth sees the driven band signal and is
    mixed in by negMix. Drive raises the level into the stages and is taken off
    again after them, so it changes the amount of processing, not the level.
*/
class DynamicsBand
{
public:
    /** Builds a band with thresholds -100, 0, 0, 0 dB and ratios 4, 2, -1, -1. */
    DynamicsBand();

    //==============================================================================
    /** Lower threshold to the upward stage, threshold to the main stage and the
        parallel negator, negator threshold to the serial negator. */
    void setThresholds (double lowerDB, double thresholdDB, double negatorThresholdDB);

    /** Ratio 2r to the upward stage, r to the main stage, -1 to both negators. */
    void setRatio (double r);

    void setKnee (double k);
    void setSmoothTime (double ms);
    void setSagTime (double ms);

    /** Transient time of both followers of the four units. */
    void setTransientTime (double ms);

    /** The follower settings, on all eight followers. */
    void setAdaptability (double adaptability);
    void setSlew (double slew);
    void setAttackTime (double ms);
    void setReleaseTime (double ms);

    /** Sets the drive in dB and its gains when it has changed. */
    void setDrive (double dB);

    /** Sets the make-up in dB and its gain when it has changed. */
    void setMakeup (double dB);

    double getDrive() const noexcept { return driveDB; }
    double getMakeup() const noexcept { return makeupDB; }
    double getDriveGain() const noexcept { return driveGain; }
    double getInverseDriveGain() const noexcept { return inverseDriveGain; }
    double getMakeupGain() const noexcept { return makeupGain; }

    /** The band's output from the serial chain's output y and the parallel negator's p:
        the negator mix, the drive taken off again, make-up, and the dry/wet mix with
        the band signal. Value is double, or a vector of both channels' samples. */
    template <typename Value>
    static Value mixOutput (Value y, Value p, Value bandSignal, double negatorMix, double wetMix,
                            double inverseDrive, double makeup) noexcept
    {
        return ((1.0 - negatorMix) * y + negatorMix * p) * inverseDrive * makeup * wetMix + (1.0 - wetMix) * bandSignal;
    }

    //==============================================================================
    /** Prepares the units, makes units[0] the upward stage and resets them. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Resets the four units. */
    void reset() noexcept;

    /** Processes one sample of the band signal with its side chain; returns the band's output. */
    double processSample (int channel, double bandSignal, double sidechain) noexcept;

    /** Calls function on the eight followers: units[0] low, units[0] high, units[1] low, and so on. */
    template <typename Function>
    void forEachFollower (Function&& function)
    {
        for (auto& unit : units)
        {
            function (unit.lowFollower);
            function (unit.highFollower);
        }
    }

    //==============================================================================
    std::array<DynamicsUnit, 4> units;

    /** Share of the parallel negator in the wet signal, 0 to 1 (written per sample). */
    double negMix;
    /** Wet share of the band, 0 to 1 (written per sample). */
    double mix;

private:
    double driveDB;
    double makeupDB;
    double driveGain;
    double inverseDriveGain;
    double makeupGain;
};

//==============================================================================
inline double DynamicsBand::processSample (int channel, double bandSignal, double sidechain) noexcept
{
    const auto in = driveGain * bandSignal;
    const auto sc = driveGain * sidechain;

    auto y = units[0].processSample (channel, in, sc);
    y = units[1].processSample (channel, y, sc);
    y = units[2].processSample (channel, y, sc);

    // The parallel negator rests (its state frozen) while it is mixed out.
    const auto p = negMix != 0.0 ? units[3].processSample (channel, in, sc) : 0.0;

    return mixOutput (y, p, bandSignal, negMix, mix, inverseDriveGain, makeupGain);
}
