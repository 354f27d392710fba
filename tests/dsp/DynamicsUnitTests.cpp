#include "dsp/DynamicsUnit.h"
#include "helpers/AudioTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
constexpr double rate = 48000.0;

double fromDecibels (double dB) { return std::pow (10.0, dB / 20.0); }

struct UnitSetup
{
    std::int32_t mode = DynamicsUnit::downwardMode;
    double threshold = 0.0;
    double ratio = 4.0;
    double knee = 0.0;
    double variMu = 1.0;
};

/** A prepared mono unit whose followers see the plain level: symmetric rectifiers and
    detection power 1, so a constant input settles them exactly at its magnitude. */
DynamicsUnit makeUnit (const UnitSetup& setup)
{
    DynamicsUnit unit;
    unit.prepare ({ rate, 512, 1 });
    unit.mode = setup.mode;
    unit.direction = setup.mode == DynamicsUnit::upwardMode ? -1.0 : 1.0;
    unit.setThreshold (setup.threshold);
    unit.setRatio (setup.ratio);
    unit.setKnee (setup.knee);
    unit.variMu = setup.variMu;
    unit.setSagTime (50.0); // the settled point does not depend on it; a short sag settles sooner

    for (auto* follower : { &unit.lowFollower, &unit.highFollower })
    {
        follower->detectionPower = 1.0;
        follower->lowOffset = 0.0;
        follower->highOffset = 0.0;
    }

    return unit;
}

/** The gain in dB that a unit settles at for a constant input at levelDB. */
double settledGainDB (const UnitSetup& setup, double levelDB)
{
    auto unit = makeUnit (setup);
    const auto x = fromDecibels (levelDB);
    double y = 0.0;

    for (int i = 0; i < static_cast<int> (2.0 * rate); ++i)
        y = unit.processSample (0, x, x);

    return testsignals::toDecibels (y / x);
}

/** The gain G (dB) with G = curve (G): the static curve closed over the unit's own response. */
double fixedPoint (const std::function<double (double)>& curve)
{
    double lo = -60.0, hi = 60.0;

    for (int i = 0; i < 200; ++i)
    {
        const auto mid = 0.5 * (lo + hi);
        (mid - curve (mid) < 0.0 ? lo : hi) = mid;
    }

    return 0.5 * (lo + hi);
}
} // namespace

TEST (DynamicsUnit, StaticCurvePoints)
{
    const struct
    {
        const char* name;
        UnitSetup setup;
        double levelDB, expectedGainDB;
    } cases[] = {
        { "downward 4:1 hard knee, 20 dB over", { DynamicsUnit::downwardMode, 0.0, 4.0, 0.0 }, 20.0, -15.0 },
        { "downward 4:1 18 dB knee, at the threshold", { DynamicsUnit::downwardMode, 0.0, 4.0, 18.0 }, 0.0, -0.75 * 9.0 * 9.0 / 36.0 },
        { "downward 4:1 18 dB knee, below the knee", { DynamicsUnit::downwardMode, 0.0, 4.0, 18.0 }, -9.5, 0.0 },
        { "downward 1:1 never acts", { DynamicsUnit::downwardMode, 0.0, 1.0, 0.0 }, 20.0, 0.0 },
        { "upward 4:1 hard knee, 20 dB under", { DynamicsUnit::upwardMode, 0.0, 4.0, 0.0 }, -20.0, 15.0 },
        { "upward above its threshold", { DynamicsUnit::upwardMode, 0.0, 4.0, 0.0 }, 6.0, 0.0 },
        { "negator, 10 dB over", { DynamicsUnit::downwardMode, 0.0, -1.0, 0.0 }, 10.0, -20.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (settledGainDB (c.setup, c.levelDB), c.expectedGainDB, 0.01) << c.name;
}

TEST (DynamicsUnit, VariMuAndSagMoveTheCurveByTheResponse)
{
    // With threshold 0 sag has nothing to shift; vari-mu raises the ratio towards 8 x 2.
    const auto variMuCurve = [] (double gainDB)
    {
        const auto response = std::sqrt (std::abs (1.0 - fromDecibels (gainDB)));
        return -(1.0 - 1.0 / ((7.0 * response + 1.0) * 2.0)) * 20.0;
    };

    // Sag eases a downward threshold of -30 dB by up to a third.
    const auto downwardSagCurve = [] (double gainDB)
    {
        const auto response = std::sqrt (std::abs (1.0 - fromDecibels (gainDB)));
        return -0.75 * (-10.0 - (-30.0 + 10.0 * response));
    };

    // ...and lowers the upward stage's threshold of -40 dB (less boost).
    const auto upwardSagCurve = [] (double gainDB)
    {
        const auto response = std::sqrt (std::min (1.0, std::abs (gainDB) / (0.75 * 40.0)));
        return -0.75 * (-60.0 - (-40.0 - 40.0 / 3.0 * response));
    };

    const struct
    {
        const char* name;
        UnitSetup setup;
        double levelDB;
        std::function<double (double)> curve;
        double plainGainDB; // without vari-mu or sag
    } cases[] = {
        { "vari-mu 8", { DynamicsUnit::downwardMode, 0.0, 2.0, 0.0, 8.0 }, 20.0, variMuCurve, -10.0 },
        { "downward sag", { DynamicsUnit::downwardMode, -30.0, 4.0, 0.0 }, -10.0, downwardSagCurve, -15.0 },
        { "upward sag", { DynamicsUnit::upwardMode, -40.0, 4.0, 0.0 }, -60.0, upwardSagCurve, 15.0 },
    };

    for (const auto& c : cases)
    {
        const auto expected = fixedPoint (c.curve);
        EXPECT_GT (std::abs (expected - c.plainGainDB), 2.0) << c.name; // the effect is audible
        EXPECT_NEAR (settledGainDB (c.setup, c.levelDB), expected, 0.02) << c.name;
    }
}

TEST (DynamicsUnit, UpwardStageAtTheFloorIsBitTransparentAndRests)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> uniform (-0.01, 0.01);
    std::vector<double> signal (9600);
    for (auto& s : signal)
        s = uniform (random);

    const UnitSetup atFloor { DynamicsUnit::upwardMode, -80.0, 4.0, 18.0 };
    auto resting = makeUnit (atFloor);

    for (auto s : signal)
        ASSERT_EQ (resting.processSample (0, s, s), s);

    // Once it wakes, it behaves exactly like a unit that never saw the signal.
    auto fresh = makeUnit (atFloor);
    resting.setThreshold (-79.99);
    fresh.setThreshold (-79.99);
    bool changesTheSignal = false;

    for (auto s : signal)
    {
        const auto y = resting.processSample (0, s, s);
        ASSERT_EQ (y, fresh.processSample (0, s, s));
        changesTheSignal = changesTheSignal || y != s;
    }

    EXPECT_TRUE (changesTheSignal);
}

TEST (DynamicsUnit, HardKneeKeepsItsStoredWidth)
{
    DynamicsUnit unit;
    unit.setKnee (0.0);
    EXPECT_EQ (unit.getKnee(), 0.0);
    EXPECT_EQ (unit.getHalfKnee(), 0.0000005);
    EXPECT_DOUBLE_EQ (unit.getKneeFactor(), 500000.0);

    unit.setKnee (std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE (std::isnan (unit.getHalfKnee()));
}
