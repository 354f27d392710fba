// The engine's six crossover filters run side by side (CrossoverLanes) against the
// same filters run one by one, as the per-sample split runs them: the bands must be
// identical sample for sample, and the filters a split leaves out must keep their state.

#include "dsp/CrossoverLanes.h"
#include "dsp/DynamicsLanes.h"
#include "helpers/AudioTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using Filters = std::array<CrossoverFilter, 6>;
using Bands = CrossoverLanes::BandSamples;
using Stereo = CrossoverFilter::Stereo;

Filters makeFilters()
{
    // The engine's layout: even filters at the lower edge, odd at the upper one.
    using Type = CrossoverFilter::Type;
    const Type types[6] { Type::lowpass, Type::lowpass, Type::highpass, Type::lowpass, Type::highpass, Type::highpass };
    Filters filters;

    for (size_t i = 0; i < filters.size(); ++i)
    {
        filters[i].setType (types[i]);
        filters[i].prepare ({ 96000.0, 512, 2 });
        filters[i].setCutoffFrequency (i % 2 == 0 ? 120.0 : 1800.0);
    }

    return filters;
}

/** One sample split filter by filter: filters 3 and 5 for two bands, then 1 -> 0, 3 -> 2 and 5 -> 4 for three. */
Bands splitOneByOne (Filters& f, int numBands, double left, double right)
{
    const Stereo x { left, right };
    const auto below = f[3].processStereo (x);
    const auto above = f[5].processStereo (x);
    Stereo bands[3] { Stereo {}, below, above };

    if (numBands == 3)
    {
        bands[0] = f[0].processStereo (f[1].processStereo (x));
        bands[1] = f[2].processStereo (below);
        bands[2] = f[4].processStereo (above);
    }

    return { { { bands[0][0], bands[0][1] }, { bands[1][0], bands[1][1] }, { bands[2][0], bands[2][1] } } };
}

TEST (CrossoverLanes, SplitsExactlyAsTheFiltersDoOneByOne)
{
    if (! DynamicsLanes::isSupported (DynamicsLanes::Target::avx512))
        GTEST_SKIP() << "this CPU has no AVX-512";

    constexpr int length = 300; // runs of 64 and a shorter one
    const auto left = testsignals::noise (length, 0.7, 3);
    const auto right = testsignals::noise (length, 0.4, 4);

    for (int numBands : { 2, 3 })
    {
        SCOPED_TRACE (numBands);
        auto reference = makeFilters();
        auto lanes = makeFilters();
        std::vector<Bands> fast (length);

        for (int start = 0; start < length; start += 64)
        {
            const auto count = std::min (64, length - start);
            CrossoverLanes::split (lanes, numBands, left.data() + start, right.data() + start, fast.data() + start, count);
        }

        for (size_t i = 0; i < static_cast<size_t> (length); ++i)
            ASSERT_EQ (splitOneByOne (reference, numBands, left[i], right[i]), fast[i]) << "sample " << i;

        // The filters a two-band split leaves out still rest: three-band samples agree too.
        for (size_t i = 0; i < 8; ++i)
            ASSERT_EQ (splitOneByOne (reference, 3, right[i], left[i]), splitOneByOne (lanes, 3, right[i], left[i]));
    }
}
} // namespace
