#pragma once

#include <cstdint>

/** The gain units of the dynamics engine laid side by side for SIMD.

    Per stereo sample every unit's gain depends only on its side chain and its own
    state, never on the audio that passes through the serial chain: the chain only
    multiplies the gains. So the running units of all bands and both channels are
    independent lanes (up to 3 bands x 4 units x 2 channels = 24), each with its two
    envelope followers, and one vector instruction advances several of them.

    The engine copies the settings and the state of its running units into the
    lanes (one column per lane, one row per field), writes each lane's side-chain
    input for a run of samples, calls process(), and reads back the new gain of
    every lane and sample; afterwards it copies the state back into its units.

    process() runs a kernel compiled for several instruction sets (AVX-512, AVX2,
    SSE4 and a portable one) and picks the best one the CPU supports, so one binary
    runs on any x86-64 machine. The kernel computes the same formulas as the
    units' own per-sample code; the vector logarithm and exponential and the
    reordering of a few divisions make it differ from that code only by rounding.
*/
class DynamicsLanes
{
public:
    /** Most lanes in use: 3 bands x 4 units x 2 channels. */
    static constexpr int maxLanes = 24;
    /** Length of a row: maxLanes rounded up to a whole number of the widest vectors
        (8 doubles), plus room for the columns that always hold a gain of 1. */
    static constexpr int stride = 32;
    /** The two columns of every gain row from this one hold 1: the gains of a unit that
        does not run, for its left and right channel (the kernel never writes them). */
    static constexpr int unityColumn = stride - 2;
    /** Samples per call of process(). */
    static constexpr int maxSamples = 64;

    /** The rows of per-lane data. Follower rows come twice: from lowFollowerBase
        for the low follower and from highFollowerBase for the high one. */
    enum FollowerRow
    {
        envelope,
        slowEnvelope,
        slewedLevel,
        attackState,
        fastEnvelope,
        transientCoefficient,
        attackCoefficient,
        attackCoefficientMinusOne,
        releaseCoefficientMinusOne,
        attackSlewLimit,
        negativeReleaseSlewLimit,
        adaptMaximum,
        ratioFloor, // max(0.000001, the lower adaptation limit): the floor and the clamp of the ratio in one
        lowOffset,
        offsetSpan, // highOffset - lowOffset
        followerRows
    };

    static constexpr int lowFollowerBase = 0;
    static constexpr int highFollowerBase = followerRows;

    enum UnitRow
    {
        gain = 2 * followerRows,
        slopeState,
        sag,
        sagCoefficient,
        smoothCoefficient,
        // The gain computer's settings in natural-log units: dB times ln(10) / 20.
        logThreshold,
        logThresholdShift, // threshold / 3 times the sag direction
        modeSign,        // +1 downward, -1 upward: mirrors the upward knee onto the downward one
        isUpward,        // 1 or 0
        upwardRange,     // thresholdDB + 80
        isRatioBelowOne, // 1 when 0 < ratio < 1
        ratio,
        slope,
        variMuMinusOne,
        usesVariMu,      // 1 when ratio != -1 and variMu != 1
        logHalfKnee,
        negativeLogKneeFactor, // -1 / (2 knee): divided by the same conversion
        isFrozenWhenParallelOff, // 1 for the parallel negators
        numRows
    };

    /** How a power of the detection or response is taken: that many square roots,
        then that many multiplications by the original value; or the constant 1. */
    struct PowerSteps
    {
        int squareRoots = 0;
        int multiplications = 0;
        bool isConstantOne = false;
    };

    /** The steps that raise a value to a power as powerCurve does, and those that
        bring a level back from a detection power as inversePowerCurve does. */
    static PowerSteps raiseSteps (double power) noexcept;
    static PowerSteps restoreSteps (double power) noexcept;

    /** The instruction sets a kernel is compiled for. */
    enum class Target
    {
        portable,
        sse4,
        avx2,
        avx512
    };

    DynamicsLanes();

    /** The best instruction set of this CPU, and whether a given one runs here. */
    static Target bestTarget() noexcept;
    static bool isSupported (Target target) noexcept;
    static const char* getName (Target target) noexcept;

    /** Chooses the kernel (the best one by default); an unsupported target is ignored. */
    void setTarget (Target target) noexcept;
    Target getTarget() const noexcept { return target; }

    /** Advances every lane by numSamples samples (at most maxSamples): reads sideChains,
        writes gainOutput and updates the state rows. While parallelOff[i] is true the
        lanes marked isFrozenWhenParallelOff keep their state through sample i. */
    void process (int numSamples) noexcept;

    //==============================================================================
    alignas (64) double rows[numRows][stride];
    /** The side chains of each sample, one slot per band and channel (band * 2 + channel);
        each lane reads the slot sideChainOf names. */
    static constexpr int sideChainSlots = 8;
    alignas (64) double sideChains[maxSamples][sideChainSlots];
    alignas (64) std::int64_t sideChainOf[stride];
    alignas (64) double gainOutput[maxSamples][stride];
    bool parallelOff[maxSamples];

    /** Lanes in use; the lanes from numLanes up to the next whole vector must hold
        harmless copies of a real lane (fillPadding does that). */
    int numLanes = 0;

    PowerSteps lowDetection, highDetection, lowRestore, highRestore, responsePower;

    /** Copies lane 0 into the lanes from numLanes to the end of the row. */
    void fillPadding() noexcept;

    using Kernel = void (*) (DynamicsLanes&, int);

private:
    Target target = Target::portable;
    Kernel kernel = nullptr;
};
